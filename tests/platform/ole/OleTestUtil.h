// Helpers shared by the OLE tests.
#pragma once
#include <ole2.h>
#include <gtest/gtest.h>

// COM for the scope of a test.
struct ComScope {
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
};

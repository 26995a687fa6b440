// Small helpers shared by the framework core tests, beside the shared
// test-support library.
#pragma once
#include <afx.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Files.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using TestSupport::ArchiveCause;
using TestSupport::Ascii;
using TestSupport::Bytes;
using TestSupport::Concat;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

// The m_cause of the CFileException that f raises; -1 when none.
template <typename F> int FileCause(F f)
{
    try {
        f();
    } catch (CFileException *e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// A fresh folder for a test, removed afterwards. Win() gives a path in it
// the way the program writes paths: drive letter and backslashes.
struct TempFolder : TestSupport::TempFolder {
    CString Win(const char *name = "") const
    {
        std::string p = "C:" + Root().string() + (*name ? std::string("/") + name : std::string());
        for (char &c : p)
            if (c == '/') c = '\\';
        return CString(p.c_str());
    }
    void Put(const char *name, const std::string &contents) const { TestSupport::WriteFileBytes(Native(name), contents); }
    std::string Get(const char *name) const
    {
        if (!std::ifstream(Native(name), std::ios::binary)) return "<missing>";
        return TestSupport::ReadFileBytes(Native(name));
    }
};

// Each test of the program's core gets a sandbox of its own (home, per-user
// data, runtime folder and registry), removed afterwards; the program's
// registry, registry key records and per-user area are set up as start-up
// does.
#pragma once

#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <TestSupport/PrintCString.h>
#include <TestSupport/SandboxTest.h>

#include <vnpath.h>
#include <vnregistry.h>
#include <vntext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class CoreTest : public TestSupport::SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common",
                                                           L"Vectrine", L"8.0", L"Misc"));
        ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0",
                                                           L"Quarn\\Vectrine\\8.0"));
        InitRegistryKeys(L"Vectrine", L"8.0");
    }

    void TearDown() override
    {
        FreeRegistryKeys();
        SandboxTest::TearDown();
    }

    // The per-user area in native form.
    std::filesystem::path UserArea() const { return GetSandbox().DataHome() / "Quarn" / "Vectrine" / "8.0"; }

    // A native path in the program's form.
    static CString Win(const std::filesystem::path& path) { return CString(VnFromNativePath(path.string()).c_str()); }
};

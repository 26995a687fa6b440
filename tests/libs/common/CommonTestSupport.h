// Each test gets a sandbox of its own (home, per-user data, runtime folder and
// registry), removed afterwards. The program's registry and per-user area are
// set up as the program's start-up does.
#pragma once

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <TestSupport/SandboxTest.h>

#include <vnpath.h>
#include <vnregistry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class CommonTest : public TestSupport::SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common",
                                                           L"Vectrine", L"8.0", L"Misc"));
        ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0",
                                                           L"Quarn\\Vectrine\\8.0"));
    }

    // The per-user area in native form.
    std::filesystem::path UserArea() const { return GetSandbox().DataHome() / "Quarn" / "Vectrine" / "8.0"; }

    // A native path in the program's form.
    static CString Win(const std::filesystem::path& path) { return CString(VnFromNativePath(path.string()).c_str()); }
};

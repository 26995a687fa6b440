// Each test gets a registry, a per-user data folder and a runtime folder of
// its own, in a temporary folder removed afterwards. The program's registry
// and per-user area are set up as the program's start-up does.
#pragma once

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <vnregistry.h>
#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

class CommonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vncommon-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "registry");
        std::filesystem::create_directories(m_root / "data");
        std::filesystem::create_directories(m_root / "runtime");
        chmod((m_root / "runtime").c_str(), 0700);
        setenv("VN_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        setenv("VN_INSTALL_REGISTRY", (m_root / "install" / "HKLM.reg").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        vn::win32::ResetRegistryForTests();
        ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common",
                                                           L"Vectrine", L"8.0", L"Misc"));
        ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0",
                                                           L"Quarn\\Vectrine\\8.0"));
    }

    void TearDown() override
    {
        vn::win32::ResetRegistryForTests();
        for (const char* name : { "VN_REGISTRY_DIR", "VN_INSTALL_REGISTRY", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
            unsetenv(name);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The per-user area in native form.
    std::filesystem::path UserArea() const { return m_root / "data" / "Quarn" / "Vectrine" / "8.0"; }

    // A native path in the program's form.
    static CString Win(const std::filesystem::path& path) { return CString(VnFromNativePath(path.string()).c_str()); }

    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path m_root;
};

// A sandbox points the user's folders and the registry into itself, keeps
// each test's world apart, and leaves nothing behind.
#include <TestSupport/Sandbox.h>

#include <windows.h>
#include <vnregistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// An unset variable gets a text of its own, so that a test can tell it from one that is set but
// empty.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

// A missing key, a missing value and a value of another type all come back as 0xDEADBEEF, so no
// test may store that number and expect to recognise it.
DWORD ReadDword(HKEY base, const wchar_t* path, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xDEADBEEF;
    DWORD value = 0, size = sizeof value, type = 0;
    const LONG error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return error == ERROR_SUCCESS && type == REG_DWORD ? value : 0xDEADBEEF;
}

} // namespace

TEST(Sandbox, UserFoldersAndRegistryLieInsideAndGoWithIt)
{
    // Copied out of the block, because the sandbox that knows the path is already destroyed when
    // the last check asks for it.
    std::filesystem::path root;
    {
        TestSupport::Sandbox sandbox;
        root = sandbox.Root();
        EXPECT_EQ(Env("HOME"), sandbox.Home().string());
        EXPECT_EQ(Env("XDG_DATA_HOME"), sandbox.DataHome().string());
        EXPECT_EQ(Env("XDG_CONFIG_HOME"), sandbox.ConfigHome().string());
        EXPECT_EQ(Env("XDG_CACHE_HOME"), sandbox.CacheHome().string());
        EXPECT_EQ(Env("XDG_RUNTIME_DIR"), sandbox.RuntimeDir().string());
        EXPECT_TRUE(std::filesystem::is_directory(sandbox.Home()));
        EXPECT_TRUE(std::filesystem::is_directory(sandbox.DataHome()));
        struct stat st {};
        ASSERT_EQ(stat(sandbox.RuntimeDir().c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\SandboxTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        EXPECT_EQ(RegSetValueExW(key, L"Written", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Flushed first, so the check for the file does not depend on when the registry would
        // write it by itself.
        EXPECT_EQ(vn::win32::FlushRegistry(), ERROR_SUCCESS);
        EXPECT_TRUE(std::filesystem::exists(sandbox.UserRegistryFile()));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(Sandbox, EachHasItsOwnRegistryAndMachineRegistry)
{
    const wchar_t* const key = L"Software\\SandboxTest";
    TestSupport::Sandbox first;
    // Writing the text also resets the registry, so the read that follows sees the seeded 7.
    first.WriteMachineRegistry("QuarnRegistry 1\n[Software\\SandboxTest]\n\"Seeded\"=dword:00000007\n");
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, key, L"Seeded"), 7u);
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    const DWORD two = 2;
    RegSetValueExW(hKey, L"Mine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two);
    RegCloseKey(hKey);

    // The second constructor points the environment at its own folders and resets the registry
    // while the first sandbox is still alive. The values must therefore vanish because the
    // registry moved, not because the first folder was deleted.
    TestSupport::Sandbox second;
    EXPECT_NE(second.Root(), first.Root());
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, key, L"Seeded"), 0xDEADBEEFu);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, key, L"Mine"), 0xDEADBEEFu);
}

TEST(Sandbox, InstalledMachineRegistryLeavesTheInstallationsOwn)
{
    // Installed unsets only the machine registry's variable; the user's registry still goes into
    // the sandbox.
    TestSupport::Sandbox sandbox(TestSupport::Sandbox::MachineRegistry::Installed);
    EXPECT_EQ(Env("VN_INSTALL_REGISTRY"), "<unset>");
    EXPECT_EQ(Env("VN_REGISTRY_DIR"), sandbox.RegistryFolder().string());
}

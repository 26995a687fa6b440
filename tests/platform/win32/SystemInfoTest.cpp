// Environment, system information and the version the program sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Environment, VariablesAreFoundWithoutCase)
{
    // The Win32 calls and the C library work on one environment here: a variable set with setenv
    // is found by GetEnvironmentVariableW, and a later getenv sees what SetEnvironmentVariableW
    // stored.
    setenv("VN_TEST_VAR", "value", 1);
    wchar_t buffer[32];
    EXPECT_EQ(GetEnvironmentVariableW(L"VN_TEST_VAR", buffer, 32), 5u);
    EXPECT_STREQ(buffer, L"value");
    EXPECT_EQ(GetEnvironmentVariableW(L"vn_test_var", buffer, 32), 5u);
    // The two results count differently. Success gives the length without the null, 5 for "value";
    // a buffer that is too small gives the size with it, 6. A result at or above the buffer size
    // therefore means that nothing usable was copied.
    EXPECT_EQ(GetEnvironmentVariableW(L"VN_TEST_VAR", buffer, 3), 6u) << "too small: the size needed";
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(L"VN_TEST_NO_SUCH_VAR", buffer, 32), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    // Wide text reaches the C environment as UTF-8, so each U+00E9 becomes the two bytes C3 A9.
    EXPECT_TRUE(SetEnvironmentVariableW(L"VN_TEST_VAR", L"\u00E9t\u00E9"));
    EXPECT_STREQ(std::getenv("VN_TEST_VAR"), "\xC3\xA9t\xC3\xA9");
    // A null value deletes the variable instead of storing an empty one.
    EXPECT_TRUE(SetEnvironmentVariableW(L"VN_TEST_VAR", nullptr));
    EXPECT_EQ(std::getenv("VN_TEST_VAR"), nullptr);

    // Windows' own variables exist even where the environment lacks them.
    EXPECT_GT(GetEnvironmentVariableW(L"TEMP", buffer, 32), 0u);
    EXPECT_GT(GetEnvironmentVariableW(L"USERPROFILE", buffer, 32), 0u);
}

TEST(Environment, ExpandsKnownVariablesAndKeepsUnknownOnes)
{
    setenv("VN_TEST_DIR", "C:\\Data", 1);
    struct Case {
        const wchar_t *in;
        const wchar_t *out;
    };
    // A percent sign opens a name only if a known variable follows. In "50%%VN_TEST_DIR%" the
    // first sign is kept as text and the second opens the name.
    const Case cases[] = {
        { L"%VN_TEST_DIR%\\file.txt", L"C:\\Data\\file.txt" },
        { L"%vn_test_dir%", L"C:\\Data" },
        { L"%VN_TEST_NOPE%\\x", L"%VN_TEST_NOPE%\\x" },
        { L"100% sure", L"100% sure" },
        { L"50%%VN_TEST_DIR%", L"50%C:\\Data" },
        { L"%%", L"%%" },
    };
    for (const Case &c : cases) {
        wchar_t buffer[64];
        DWORD n = ExpandEnvironmentStringsW(c.in, buffer, 64);
        EXPECT_STREQ(buffer, c.out);
        EXPECT_EQ(n, wcslen(c.out) + 1) << "the count includes the null";
    }
    wchar_t tiny[2];
    // "C:\Data" has 7 characters, and the null makes 8.
    EXPECT_EQ(ExpandEnvironmentStringsW(L"%VN_TEST_DIR%", tiny, 2), 8u);
    unsetenv("VN_TEST_DIR");
}

TEST(SystemInformation, DescribesThisMachineAsTheProgramExpects)
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExW(&version));
    // Version 5.1 is Windows XP, reported whatever the real system is.
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    // The size field tells the call which structure it was given. The larger one also receives the
    // service pack, and 12 matches neither, so that call fails.
    OSVERSIONINFOEXW ex = {};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&ex)));
    EXPECT_EQ(ex.wServicePackMajor, 3);
    OSVERSIONINFOW wrong = {};
    wrong.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 5);

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_GE(info.dwPageSize, 4096u);

    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_GT(memory.ullTotalPhys, 0u);
    EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
    MEMORYSTATUS old;
    GlobalMemoryStatus(&old);
    // The old structure has narrower fields, so its counts stop at 2 GiB less one byte.
    EXPECT_LE(old.dwTotalPhys, 0x7FFFFFFFu);
    EXPECT_LE(old.dwAvailVirtual, 0x7FFFFFFFu);
}

TEST(SystemInformation, NamesOfTheComputerAndTheUser)
{
    wchar_t name[64];
    DWORD size = 64;
    ASSERT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(size, wcslen(name));
    EXPECT_LE(size, static_cast<DWORD>(MAX_COMPUTERNAME_LENGTH));
    DWORD small = 1;
    EXPECT_FALSE(GetComputerNameW(name, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    // On success the count leaves out the null, but on failure it is the size needed, one more.
    EXPECT_EQ(small, size + 1);

    size = 64;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(size, wcslen(name) + 1) << "the user name's count includes the null";
    small = 1;
    EXPECT_FALSE(GetUserNameW(name, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // For the user name both counts include the null, so they are equal.
    EXPECT_EQ(small, size);
}

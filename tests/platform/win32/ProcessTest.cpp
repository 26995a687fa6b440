// Started processes: the argument vector arrives verbatim, the handle is
// signalled at the end with the exit code, and a missing program is a clear
// error.
#include <vnprocess.h>
#include <vntext.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

std::wstring ProcessEventName(const wchar_t *what)
{
    static int counter = 0;
    return std::wstring(L"VnProcessTest.") + what + L"." + std::to_wstring(getpid()) + L"."
           + std::to_wstring(++counter);
}

// Runs the program to its end; the exit code, or -1.
long long RunToEnd(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    PROCESS_INFORMATION process {};
    if (!VnCreateProcess(program.c_str(), arguments, &process))
        return -1;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(GetProcessId(process.hProcess), process.dwProcessId);
    CloseHandle(process.hProcess);
    return code;
}

} // namespace

TEST(Processes, ArgumentsArriveExactlyAsGiven)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vnargs-" + std::to_string(getpid()) + ".bin");
    const std::vector<std::wstring> given = {
        L"two words", L"\"quoted\" and 'single'", L"", L"$HOME `id` $(id)", L"*.vnd ?",
        L"a\\b\\\\c\\", L"; rm -rf / && echo |", L"new\nline\ttab", L"Dr\u00E4wing \U0001F600", L"-flag",
    };
    std::vector<std::wstring> arguments = { L"win32_peer", L"args", VnUtf8ToWide(file.string()) };
    arguments.insert(arguments.end(), given.begin(), given.end());
    EXPECT_EQ(RunToEnd(VnUtf8ToWide(VN_WIN32_PEER), arguments), 9);

    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (const std::wstring &argument : given)
        expected += VnWideToFileName(argument) + '\0';
    EXPECT_EQ(written, expected);
    std::filesystem::remove(file);
}

TEST(Processes, HandleIsSignalledWhenTheProgramEnds)
{
    const std::wstring started = ProcessEventName(L"started"), finish = ProcessEventName(L"finish");
    HANDLE fromPeer = CreateEventW(nullptr, FALSE, FALSE, started.c_str());
    HANDLE toPeer = CreateEventW(nullptr, FALSE, FALSE, finish.c_str());
    ASSERT_TRUE(fromPeer && toPeer);
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(VnCreateProcess(VnUtf8ToWide(VN_WIN32_PEER).c_str(), { L"win32_peer", L"event", started, finish },
                                &process));
    ASSERT_EQ(WaitForSingleObject(fromPeer, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(toPeer);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hProcess);
    CloseHandle(fromPeer);
    CloseHandle(toPeer);
}

TEST(Processes, BareNamesAreFoundOnTheSearchPath)
{
    EXPECT_EQ(RunToEnd(L"true", { L"true" }), 0);
    EXPECT_EQ(RunToEnd(L"false", { L"false" }), 1);
}

TEST(Processes, MissingProgramsAndBadCallsFail)
{
    struct Case {
        const wchar_t *program;
        std::vector<std::wstring> arguments;
        DWORD error;
    };
    const Case cases[] = {
        { L"vn-no-such-program", { L"vn-no-such-program" }, ERROR_FILE_NOT_FOUND },
        { L"C:\\no such folder\\program", { L"program" }, ERROR_PATH_NOT_FOUND },
        { L"true", {}, ERROR_INVALID_PARAMETER },
        { L"", { L"x" }, ERROR_INVALID_PARAMETER },
    };
    for (const Case &c : cases) {
        PROCESS_INFORMATION process {};
        SetLastError(0);
        EXPECT_FALSE(VnCreateProcess(c.program, c.arguments, &process)) << VnWideToUtf8(c.program);
        EXPECT_EQ(GetLastError(), c.error) << VnWideToUtf8(c.program);
    }
}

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

// Joins the process id and a running number into the name, so neither a second test run nor a
// second call here lands on an event that already exists. In process 4242 the first call, with
// "started", gives VnProcessTest.started.4242.1, and a following "finish" gets number 2.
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
    // The -1 cannot be mistaken for an exit code: a DWORD widened to long long is not negative, so
    // even 0xFFFFFFFF comes back as 4294967295.
    if (!VnCreateProcess(program.c_str(), arguments, &process))
        return -1;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a timeout the code read below is STILL_ACTIVE.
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
    // Each entry would be changed by a shell or by careless joining: split at spaces, stripped of
    // quotes, dropped when empty, expanded, matched against files, or cut at a newline. The last
    // one looks like an option.
    const std::vector<std::wstring> given = {
        L"two words", L"\"quoted\" and 'single'", L"", L"$HOME `id` $(id)", L"*.vnd ?",
        L"a\\b\\\\c\\", L"; rm -rf / && echo |", L"new\nline\ttab", L"Dr\u00E4wing \U0001F600", L"-flag",
    };
    // The first element is the program's own name, as in argv. The peer is told to record what
    // follows the file name.
    std::vector<std::wstring> arguments = { L"win32_peer", L"args", VnUtf8ToWide(file.string()) };
    arguments.insert(arguments.end(), given.begin(), given.end());
    // An exit code other than 0 shows that the peer's own result is passed on and not a default.
    EXPECT_EQ(RunToEnd(VnUtf8ToWide(VN_WIN32_PEER), arguments), 9);

    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    // A zero byte ends each argument in the file, so the boundaries are compared as well as the
    // text. The empty argument shows up as a zero byte of its own.
    for (const std::wstring &argument : given)
        expected += VnWideToFileName(argument) + '\0';
    EXPECT_EQ(written, expected);
    std::filesystem::remove(file);
}

TEST(Processes, HandleIsSignalledWhenTheProgramEnds)
{
    const std::wstring started = ProcessEventName(L"started"), finish = ProcessEventName(L"finish");
    // Both events reset themselves after one wait and start unsignalled, so a wait succeeds only
    // once the other side has set the event.
    HANDLE fromPeer = CreateEventW(nullptr, FALSE, FALSE, started.c_str());
    HANDLE toPeer = CreateEventW(nullptr, FALSE, FALSE, finish.c_str());
    ASSERT_TRUE(fromPeer && toPeer);
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(VnCreateProcess(VnUtf8ToWide(VN_WIN32_PEER).c_str(), { L"win32_peer", L"event", started, finish },
                                &process));
    // The peer has signalled that it runs and now waits for the finish event, so the checks for a
    // running process below do not race with its end.
    ASSERT_EQ(WaitForSingleObject(fromPeer, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // A timeout of zero only polls the handle, which must not be signalled yet.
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
    // Two programs with different results show that the code comes from the program that was
    // found.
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
    // A bare name that is not found and a path whose folder is missing give different errors. An
    // empty argument vector is refused even for a program that exists, since there is no name to
    // pass as the first argument.
    const Case cases[] = {
        { L"vn-no-such-program", { L"vn-no-such-program" }, ERROR_FILE_NOT_FOUND },
        { L"C:\\no such folder\\program", { L"program" }, ERROR_PATH_NOT_FOUND },
        { L"true", {}, ERROR_INVALID_PARAMETER },
        { L"", { L"x" }, ERROR_INVALID_PARAMETER },
    };
    for (const Case &c : cases) {
        PROCESS_INFORMATION process {};
        // Cleared so that the error left by one case cannot satisfy the next.
        SetLastError(0);
        EXPECT_FALSE(VnCreateProcess(c.program, c.arguments, &process)) << VnWideToUtf8(c.program);
        EXPECT_EQ(GetLastError(), c.error) << VnWideToUtf8(c.program);
    }
}

// Command lines split as Windows programs split their arguments.
TEST(Processes, CommandLinesSplitByTheWindowsRules)
{
    // Backslashes are special only before a quote: each pair gives one, and an odd one left over
    // makes the quote literal. So "a\\\"b" gives a\"b, while a\\b keeps both. A doubled quote
    // inside quotes gives one quote, and an unclosed quote runs to the end of the line.
    const struct
    {
        const wchar_t *line;
        std::vector<std::wstring> arguments;
    } cases[] = {
        { L"prog a b", { L"prog", L"a", L"b" } },
        { L"\"C:\\Program Files\\prog.exe\" x", { L"C:\\Program Files\\prog.exe", L"x" } },
        { L"C:\\dir\\prog.exe \"two words\"  \tlast", { L"C:\\dir\\prog.exe", L"two words", L"last" } },
        { L"p a\\\\b \\\"q\\\" c\\", { L"p", L"a\\\\b", L"\"q\"", L"c\\" } },
        { L"p \"a\\\\\" b", { L"p", L"a\\", L"b" } },
        { L"p \"a\\\\\\\"b\"", { L"p", L"a\\\"b" } },
        { L"p \"say \"\"hi\"\"\" x", { L"p", L"say \"hi\"", L"x" } },
        { L"p \"\" x", { L"p", L"", L"x" } },
        { L"p ab\"c d\"ef", { L"p", L"abc def" } },
        { L"p \"unclosed arg", { L"p", L"unclosed arg" } },
        { L"p $HOME;rm -rf *|id&`x`", { L"p", L"$HOME;rm", L"-rf", L"*|id&`x`" } },
        { L"", {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(VnSplitCommandLine(c.line), c.arguments) << VnWideToUtf8(c.line);
    EXPECT_TRUE(VnSplitCommandLine(nullptr).empty());
}

namespace {

// An argument quoted so that the Windows rules give it back unchanged.
std::wstring Quoted(const std::wstring &argument)
{
    // Quotes are added even where no character needs them, so an empty argument becomes "" and is
    // not lost.
    std::wstring out = L"\"";
    // Length of the current run of backslashes, held back until the next character decides how
    // many to write.
    size_t slashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote: one backslash and a
        // quote become three backslashes and a quote. Before other characters the run is written
        // as it was.
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

} // namespace

// A peer started from a command line gets quotes, spaces and shell
// characters as the same arguments: no shell reads the line.
TEST(Processes, ACommandLineReachesTheProgramAsItsArguments)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vncmdline-" + std::to_string(getpid()) + ".bin");
    const std::vector<std::wstring> given = {
        L"two words", L"\"quoted\" and 'single'", L"", L"$HOME `id` $(id)", L"*.vnd ?",
        L"a\\b\\\\c\\", L"; rm -rf / && echo |", L"Dr\u00E4wing", L"-flag",
    };
    std::wstring line = L"win32_peer args " + Quoted(VnUtf8ToWide(file.string()));
    for (const std::wstring &argument : given)
        line += L" " + Quoted(argument);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process {};
    // The command line is passed as a writable buffer, which CreateProcessW asks for, hence data()
    // on a string that is not const.
    ASSERT_TRUE(CreateProcessW(VnUtf8ToWide(VN_WIN32_PEER).c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                               &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    for (const std::wstring &argument : given)
        expected += VnWideToFileName(argument) + '\0';
    EXPECT_EQ(written, expected);
    std::filesystem::remove(file);

    // What the start cannot honour is refused, not ignored.
    std::wstring plain = L"win32_peer";
    EXPECT_FALSE(CreateProcessW(VnUtf8ToWide(VN_WIN32_PEER).c_str(), plain.data(), nullptr, nullptr, FALSE,
                                CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // This call differs by naming a working directory. Only the failure is checked, not the error
    // code.
    EXPECT_FALSE(CreateProcessW(VnUtf8ToWide(VN_WIN32_PEER).c_str(), plain.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, L"C:\\", &startup, &process));
}

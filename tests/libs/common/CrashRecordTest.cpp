// Crash records: written from an exception and from a fatal signal, with the
// program's registry keys and nothing secret.
#include "CommonTestSupport.h"

#include <Common/RecordExceptionInfo.h>

#include <afx.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Pairs of title and key path, with a semicolon after every part but the last. The one that ends
// the first literal matters: the compiler joins both literals, and without it the first path would
// run into the second title. Each title returns in the record as "== title ==".
constexpr char kKeys[] = "CurrentUserReg.txt;HKCU\\Software\\Quarn\\Vectrine\\8.0;"
                         "LocalMachineReg.txt;HKLM\\Software\\Quarn\\Vectrine\\8.0";

// Covers both ways a value is withheld: "Password" and "Api Token" give themselves away by name,
// while "Site" looks harmless and has to be hidden because of its section, "Passwords".
void FillRegistry()
{
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(0);
    user.Set(L"Preferences", L"Grid Spacing", 36);
    user.Set(L"Preferences", L"Last Folder", L"C:\\Drawings");
    user.Set(L"Account", L"Password", L"hunter2");
    user.Set(L"Account", L"Api Token", L"abc123secret");
    user.Set(L"Passwords", L"Site", L"also-hidden");
    QCAppRegistry::Instance().GetRegistry(2).Set(L"Install", L"Target", L"C:\\opt\\vectrine");
}

} // namespace

class CrashRecordTest : public CommonTest
{
protected:
    // The error_code overload turns a missing folder into an empty list instead of an exception,
    // so a record that was never written shows up as a failed size check in the test.
    std::vector<std::filesystem::path> Records() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(UserArea() / "Crash Records", ignored))
            found.push_back(entry.path());
        return found;
    }

    static void ExpectDumps(const std::string& text)
    {
        EXPECT_NE(text.find("Time: "), std::string::npos);
        EXPECT_NE(text.find("Backtrace:"), std::string::npos);
        EXPECT_NE(text.find("== CurrentUserReg.txt =="), std::string::npos);
        EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quarn\\Vectrine\\8.0\\Preferences]"), std::string::npos);
        // 36 is 0x24, printed as eight hexadecimal digits.
        EXPECT_NE(text.find("\"Grid Spacing\"=dword:00000024"), std::string::npos);
        // After C++ unescaping this looks for a single backslash: the dump does not double them.
        EXPECT_NE(text.find("\"Last Folder\"=\"C:\\Drawings\""), std::string::npos);
        EXPECT_NE(text.find("== LocalMachineReg.txt =="), std::string::npos);
        EXPECT_NE(text.find("\"Target\"=\"C:\\opt\\vectrine\""), std::string::npos);
        for (const char* secret : { "hunter2", "abc123secret", "also-hidden" })
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        // The name stays in the dump and just its value is replaced.
        EXPECT_NE(text.find("\"Password\"=(withheld)"), std::string::npos);
    }
};

TEST_F(CrashRecordTest, ExceptionIsRecordedWithTheRegistryDumps)
{
    FillRegistry();
    QCExceptionInfo info;
    info.what = "std::bad_alloc\nin the message loop";
    // The return value is what a __except filter needs to enter its handler.
    EXPECT_EQ(QCRecordExceptionInfo(&info, kKeys), EXCEPTION_EXECUTE_HANDLER);

    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Masking with group_read leaves none only if the group cannot read the record.
    EXPECT_EQ(std::filesystem::status(records[0]).permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
    const std::string text = ReadText(records[0]);
    // The line break in the message became a space, which keeps the exception on one line.
    EXPECT_NE(text.find("Exception: std::bad_alloc in the message loop"), std::string::npos);
    EXPECT_NE(text.find("Vectrine 8.0 crash record"), std::string::npos);
    ExpectDumps(text);

    // A second record beside it, never over it.
    QCRecordExceptionInfo(&info, kKeys);
    EXPECT_EQ(Records().size(), 2u);
}

TEST_F(CrashRecordTest, FatalSignalIsRecordedAndStillEndsTheProgram)
{
    // The signal has to kill a process, so a forked child takes it and the parent looks for the
    // record in the same sandbox.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FillRegistry();
        // _exit skips the test framework's clean-up in the child. Code 3 means the recorder was
        // not installed, 4 that the signal did not end the process.
        if (!QCInstallCrashRecorder(kKeys))
            _exit(3);
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A recorder that swallowed the signal and exited normally would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const std::string text = ReadText(records[0]);
    EXPECT_NE(text.find("Signal: 11 SIGSEGV"), std::string::npos);
    ExpectDumps(text);
}

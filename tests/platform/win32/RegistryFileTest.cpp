/*
 * Checks that registry changes survive on disk across processes, crashes, kills and damaged files.
 * The user's values live in a whole file and a journal beside it: closing a key appends a record
 * of what changed, and a flush folds the journal into a new file. Most tests write through the
 * registry calls, change or cut the files or fork a second process, then call
 * ResetRegistryForTests so that the next read starts from disk. A missing value reads as
 * 0xDEADBEEF through GetDword and as "#2" through GetString, which is how the tests tell lost data
 * from kept data.
 */
#include "RegistryTestSupport.h"
#include <win32/RegistryText.h>
#include <csignal>
#include <ctime>
#include <sys/stat.h>

namespace {

// Gives these tests a suite name of their own; the folders and file helpers come from the base.
class RegistryFile : public RegistryTestBase {};

// At namespace scope, so the lambdas that run in child processes can use it without capturing
// anything.
const wchar_t *const kKey = L"Software\\Quarn\\Shared";

TEST_F(RegistryFile, ValuesWrittenByOneProcessAreReadByAnother)
{
    HKEY key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(SetDword(key, L"FromParent", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // Besides showing that the value is missing, this read makes the process load the file before
    // the child changes it. Without it the last reads would not test a stale cache.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"FromChild"), 0xDEADBEEFu);

    // The child's result tells which step failed: 1 if it did not see the parent's value, 2 if its
    // own write failed.
    const int status = InChildProcess([] {
        if (GetDword(HKEY_CURRENT_USER, kKey, L"FromParent") != 1)
            return 1;
        HKEY key = Create(HKEY_CURRENT_USER, kKey);
        const LONG error = SetDword(key, L"FromChild", 2);
        RegCloseKey(key);
        return error == ERROR_SUCCESS ? 0 : 2;
    });
    ASSERT_EQ(status, 0);

    // This process still has the file cached, and notices the new one.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"FromChild"), 2u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"FromParent"), 1u);
}

TEST_F(RegistryFile, WriterProcessesAtOnceBothKeepTheirValues)
{
    constexpr int kValues = 40;
    // One pending change of this process too, written after theirs.
    HKEY mine = Create(HKEY_CURRENT_USER, kKey);
    // The key stays open, so this change waits in memory while both children write. Closing it
    // later must merge the change into what is on disk by then; writing out the old view would
    // lose the children's values.
    ASSERT_EQ(SetDword(mine, L"Parent", 7), ERROR_SUCCESS);

    // Returns a second lambda holding the prefix by value, because the outer parameter is gone by
    // the time the inner one runs.
    auto writer = [](const wchar_t *prefix) {
        return [prefix] {
            for (int i = 0; i < kValues; ++i) {
                HKEY key = Create(HKEY_CURRENT_USER, kKey);
                const std::wstring name = prefix + std::to_wstring(i);
                if (SetDword(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                    return 1;
                // Closing within the loop makes 40 separate writes per child, which gives the two
                // many chances to interleave.
                RegCloseKey(key);
            }
            return 0;
        };
    };
    pid_t children[2];
    const wchar_t *prefixes[2] = { L"A", L"B" };
    for (int c = 0; c < 2; ++c) {
        // Forked by hand so that both children run at once; InChildProcess hands back an exit
        // status and so has to wait for its child.
        children[c] = fork();
        if (children[c] == 0) {
            // The child starts from disk and not from the registry state it got through the fork,
            // which includes the parent's unwritten value.
            vn::win32::ResetRegistryForTests();
            // _exit skips the exit handlers and the output buffers copied from the parent, which
            // would otherwise run or be printed twice.
            _exit(writer(prefixes[c])());
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(RegCloseKey(mine), ERROR_SUCCESS);

    // From here on the values come from disk, not from what this process remembers.
    vn::win32::ResetRegistryForTests();
    for (const wchar_t *prefix : prefixes)
        for (int i = 0; i < kValues; ++i) {
            const std::wstring name = prefix + std::to_wstring(i);
            EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, name.c_str()), static_cast<DWORD>(i)) << name.size();
        }
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Parent"), 7u);
}

// Global because the hook lambda captures nothing. It is set before the fork, so the child
// inherits the value.
vn::win32::RegistryWriteStage g_crashStage;

TEST_F(RegistryFile, CrashPartWayThroughAWriteLeavesTheOldStateWhole)
{
    // A record cut short at the end of the journal (a key closed), and a new
    // file written in part or whole but not yet renamed over the old one (a
    // flush folding the journal into the file).
    const struct {
        vn::win32::RegistryWriteStage stage;
        bool fold;
    } cases[] = {
        { vn::win32::RegistryWriteStage::PartWritten, false },
        { vn::win32::RegistryWriteStage::PartWritten, true },
        { vn::win32::RegistryWriteStage::Written, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.stage) << (c.fold ? " folding" : " appending"));
        // Each case starts with no cached state, no file and no journal from the case before.
        vn::win32::ResetRegistryForTests();
        std::filesystem::remove_all(m_userFolder);
        HKEY key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetString(key, L"Value", std::wstring(2000, L'o')), ERROR_SUCCESS);
        RegCloseKey(key);
        // A second open and close, because the first write makes the file itself and only later
        // ones are appended to the journal. The check below relies on "Other" being in the
        // journal.
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetDword(key, L"Other", 1), ERROR_SUCCESS);
        RegCloseKey(key);
        // Both files are kept as text, to be compared byte by byte after the crash.
        const std::string before = ReadText(UserFile()), journalBefore = ReadText(UserJournal());
        ASSERT_NE(journalBefore.find("\"Other\"=dword:00000001"), std::string::npos) << journalBefore;

        g_crashStage = c.stage;
        // Static so that the lambda without captures can read it. The assignment stands apart
        // because a static's initializer runs only once and would keep the first case's value for
        // all three.
        static bool s_fold;
        s_fold = c.fold;
        const int status = InChildProcess([] {
            // Ends the child inside the write, as a crash would. Code 42 proves that the stage was
            // reached; a child that got through the write would return 0.
            vn::win32::SetRegistryWriteHookForTests([](vn::win32::RegistryWriteStage reached) {
                if (reached == g_crashStage)
                    _exit(42);
            });
            HKEY key = Create(HKEY_CURRENT_USER, kKey);
            SetString(key, L"Value", std::wstring(3000, L'n'));
            // The flush folds the journal into a new file; without it, the close below appends a
            // record.
            if (s_fold)
                RegFlushKey(key);
            RegCloseKey(key);
            return 0;
        });
        ASSERT_EQ(status, 42);
        EXPECT_EQ(ReadText(UserFile()), before);
        // A crash while folding must leave the journal untouched and the unfinished new file under
        // its temporary name. A crash while appending leaves the journal longer by the part that
        // was written.
        if (c.fold) {
            EXPECT_EQ(ReadText(UserJournal()), journalBefore);
            EXPECT_FALSE(UserFolderEntries("HKCU.reg.tmp-").empty());
        } else {
            EXPECT_GT(ReadText(UserJournal()).size(), journalBefore.size());
        }

        vn::win32::ResetRegistryForTests();
        // Leftovers of a crash are expected, so reading past them and writing again must report
        // nothing.
        testing::internal::CaptureStderr();
        HKEY reading;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &reading), ERROR_SUCCESS);
        DWORD size = 0;
        // Without a buffer the call only tells the size. The old value is 2000 characters and a
        // terminator, so 2001; the crashed write would have given 3001.
        ASSERT_EQ(RegQueryValueExW(reading, L"Value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 2001 * sizeof(wchar_t));
        EXPECT_EQ(GetDword(reading, nullptr, L"Other"), 1u);
        RegCloseKey(reading);
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetDword(key, L"After", 1), ERROR_SUCCESS);
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The next writer clears away what the dead one left.
        EXPECT_TRUE(UserFolderEntries("HKCU.reg.tmp-").empty());
        const std::string journal = ReadText(UserJournal());
        // The new record must follow the last whole one. The torn record, recognised by its run of
        // n, has to be gone and not buried in the middle of the journal.
        EXPECT_EQ(journal.substr(0, journalBefore.size()), journalBefore);
        EXPECT_EQ(journal.find("nnnn"), std::string::npos) << journal;
        vn::win32::ResetRegistryForTests();
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"After"), 1u);
    }
}

TEST_F(RegistryFile, KilledWritersNeverLeaveAPartFile)
{
    HKEY key = Create(HKEY_CURRENT_USER, kKey);
    SetDword(key, L"Counter", 0);
    SetDword(key, L"Mirror", 0);
    RegCloseKey(key);

    // The child tells of every finished write; the kill lands at a different
    // point of the next write in each round.
    for (int round = 0; round < 12; ++round) {
        // Through this pipe the child sends one byte after each finished write.
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(done[0]);
            vn::win32::ResetRegistryForTests();
            for (DWORD i = 1;; ++i) {
                HKEY key = Create(HKEY_CURRENT_USER, kKey);
                SetDword(key, L"Counter", i);
                // The length runs from 500 to 1199 characters, so the records differ in size from
                // one write to the next.
                SetString(key, L"Padding", std::wstring(500 + i % 700, L'p'));
                // Set last and closed together with Counter. If part of a record were ever taken
                // for the whole, the two values would differ.
                SetDword(key, L"Mirror", i);
                RegCloseKey(key);
                if (write(done[1], "w", 1) != 1)
                    _exit(1);
            }
        }
        // With the parent's copy of the write end closed, the read below returns 0 if the child
        // dies early, instead of waiting for ever.
        close(done[1]);
        char signal;
        // One byte means that at least one write is complete, so the counter on disk must be 1 or
        // more.
        ASSERT_EQ(read(done[0], &signal, 1), 1);
        // Pauses of 0 to 660 microseconds in steps of 60, so that the kill falls at different
        // moments.
        const timespec pause { 0, 60000L * round };
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        // Waits until the child is really gone; before that it could still be changing the files
        // read below.
        waitpid(child, nullptr, 0);
        close(done[0]);

        testing::internal::CaptureStderr();
        vn::win32::ResetRegistryForTests();
        const DWORD counter = GetDword(HKEY_CURRENT_USER, kKey, L"Counter");
        EXPECT_GE(counter, 1u);
        // Needed beside the check above, since 0xDEADBEEF, the sign of a missing value, is itself
        // greater than 1.
        EXPECT_NE(counter, 0xDEADBEEFu);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Mirror"), counter);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(UserFolderEntries("HKCU.reg.damaged").empty());
    }
}

TEST_F(RegistryFile, DamagedFileIsSetAsideReportedAndStartsEmpty)
{
    // Each text has one kind of damage. Version 2 has to finish with an end line, which version 1
    // does without. A dword takes at most eight hex digits, so 123456789 is one too many. The
    // first text is given its length, 10, because it contains zero bytes, and its literal is split
    // so that the E is not read as part of \x7f.
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        { "not text", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) },
        { "empty", "" },
        { "unknown version", "QuarnRegistry 3\n[Software]\nend\n" },
        { "no end line", "QuarnRegistry 2 stamp=0000000000000001\n[Software]\n\"N\"=dword:1\n" },
        { "text after the end", "QuarnRegistry 2\n[Software]\nend\n[Software\\More]\n" },
        { "cut off in a string", "QuarnRegistry 1\n[Software\\Quarn]\n\"Name\"=sz:\"unfinish" },
        { "unknown type", "QuarnRegistry 1\n[Software]\n\"N\"=float:1.5\n" },
        { "bad hex", "QuarnRegistry 1\n[Software]\n\"N\"=hex:0g\n" },
        { "bad UTF-8", "QuarnRegistry 1\n[Software]\n\"N\xff\"=dword:1\n" },
        { "value outside a key", "QuarnRegistry 1\n\"N\"=dword:1\n" },
        { "number too long", "QuarnRegistry 1\n[Software]\n\"N\"=dword:123456789\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vn::win32::ResetRegistryForTests();
        // Also removes the files set aside by the case before; otherwise the count of one below
        // would fail.
        for (const auto &old : UserFolderEntries("HKCU.reg"))
            std::filesystem::remove(old);
        WriteText(UserFile(), c.text);

        testing::internal::CaptureStderr();
        // The first read finds the damage. Some texts hold a well-formed N before the bad place,
        // and even that must not be used.
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software", L"N"), 0xDEADBEEFu);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(UserFile().string()), std::string::npos) << report;
        EXPECT_NE(report.find("damaged"), std::string::npos) << report;

        const auto aside = UserFolderEntries("HKCU.reg.damaged-");
        // The damaged text is kept byte for byte under a new name, which leaves the old name free
        // for a new file.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadText(aside[0]), c.text);
        EXPECT_FALSE(std::filesystem::exists(UserFile()));

        HKEY key = Create(HKEY_CURRENT_USER, L"Software");
        ASSERT_EQ(SetDword(key, L"N", 5), ERROR_SUCCESS);
        RegCloseKey(key);
        vn::win32::ResetRegistryForTests();
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software", L"N"), 5u);
    }
}

TEST_F(RegistryFile, DamagedInstallationFileIsReportedAndLeftAlone)
{
    // The string is not closed, so the whole file is refused.
    const std::string damaged = "QuarnRegistry 1\n[Software\\Quarn]\n\"InstallDir\"=sz:\"/opt\n";
    WriteText(InstallFile(), damaged);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, L"Software\\Quarn", L"InstallDir"), L"#2");
    // The second read must give the same result without a second report.
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, L"Software\\Quarn", L"InstallDir"), L"#2");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(InstallFile().string()), std::string::npos) << report;
    // Told once, not at every read.
    EXPECT_EQ(report.find("damaged"), report.rfind("damaged")) << report;
    EXPECT_EQ(ReadText(InstallFile()), damaged);

    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Software\\Quarn");
    // The write succeeds and is read back, yet the installation file keeps its bytes, so the
    // change must be held somewhere else.
    EXPECT_EQ(SetString(key, L"InstallDir", L"/usr"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, L"Software\\Quarn", L"InstallDir"), L"/usr");
    EXPECT_EQ(ReadText(InstallFile()), damaged);
}

TEST_F(RegistryFile, HandWrittenFilesAreRead)
{
    // Covers the liberties a person takes: a byte order mark, CRLF line ends, comments,
    // indentation, doubled and trailing backslashes in a key path, and spaces around list items.
    // In a key name %% stands for one percent sign, while in a string only the backslash starts an
    // escape, so %x{41} stays as it is.
    const std::string text = "\xEF\xBB\xBF"
                             "; written by hand\r\n"
                             "QuarnRegistry 1\r\n"
                             "\r\n"
                             "  [Software\\\\Quarn\\Hand\\]\r\n"
                             "  ; a comment among values\r\n"
                             "\"List\"=multi_sz: \"a\" , \"b\"  \r\n"
                             "\"Bytes\"=hex: 0A, FF ,10\r\n"
                             "\"Utf16\"=hex(1):41,00,3d,d8,00,de,00,00\r\n"
                             "\"Small\"=dword:2a\r\n"
                             "\"Esc\"=sz:\"\\x{e9}%x{41}\"\r\n"
                             "[Software\\Quarn\\Hand\\50%% \xc3\xa9]\r\n";
    WriteText(UserFile(), text);
    const wchar_t *path = L"Software\\Quarn\\Hand";

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t buffer[16];
    // The size is in bytes and is overwritten by each query with the length found, so it is set
    // again before the next one.
    DWORD size = sizeof buffer, type;
    ASSERT_EQ(RegQueryValueExW(key, L"List", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size), ERROR_SUCCESS);
    // Built with an explicit length of 5, because the zeros between and after the two strings
    // would end an ordinary literal early.
    EXPECT_EQ(std::wstring(buffer, size / sizeof(wchar_t)), std::wstring(L"a\0b\0\0", 5));
    BYTE bytes[8];
    size = sizeof bytes;
    ASSERT_EQ(RegQueryValueExW(key, L"Bytes", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), (std::vector<BYTE> { 0x0A, 0xFF, 0x10 }));
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(key, L"Utf16", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size), ERROR_SUCCESS);
    // The bytes are little-endian UTF-16: 0041, then the pair D83D DE00, then a zero. The pair has
    // to be joined into the single character U+1F600.
    EXPECT_EQ(std::wstring(buffer), L"A\U0001F600");
    EXPECT_EQ(GetDword(key, nullptr, L"Small"), 42u);
    EXPECT_EQ(GetString(key, nullptr, L"Esc"), L"\u00e9%x{41}");
    wchar_t name[32];
    ASSERT_EQ(RegEnumKeyW(key, 0, name, 32), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"50% \u00e9");
    RegCloseKey(key);
}

TEST_F(RegistryFile, MutatedFilesAreReadOrRefusedAndWhatIsReadWritesBackTheSame)
{
    // Holds one of each kind of line: a deleted value, a default value, the value types, escapes,
    // and keys marked deleted and opaque. Random edits can therefore hit each branch of the
    // format.
    const std::string good = "QuarnRegistry 1 stamp=00000000000000ab\n"
                             "[Software\\Quarn\\50%% \xc3\xa4%x{7f}]\n"
                             "-\"Gone\"\n"
                             "@=sz:\"a \\\"b\\\" \\\\ \\n \\x{1f600} \\0\"\n"
                             "\"L\"=multi_sz:\"x\",\"\",\"y\"\n"
                             "\"D\"=dword:0000002a\n"
                             "\"Q\"=qword:00000000000000ff\n"
                             "\"B\"=hex:01,02,ff\n"
                             "\"T\"=hex(1234):\n"
                             "[Software\\Old] deleted\n"
                             "[Software\\New] opaque\n";
    // Characters that mean something to the format, and two bytes that are broken UTF-8 on their
    // own. Inserting these upsets the parser more often than random letters would.
    const std::string specials = "\"\\[]%=:,@-x{}\n\r\t \xc3\xff";
    {
        vn::win32::HiveKey root;
        uint64_t stamp;
        std::string error;
        // The unchanged text has to parse first, or the mutations would prove nothing.
        ASSERT_TRUE(vn::win32::RegistryText::Parse(good, root, stamp, error)) << error;
        EXPECT_EQ(stamp, 0xABu);
    }
    // A fixed seed makes each run try the same texts, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The low eight bits are
    // dropped because they repeat after short periods.
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFFFF; };
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        for (int edits = 1 + next() % 3; edits > 0; --edits) {
            // The position may equal the length, which suits cutting and inserting. Erasing and
            // overwriting test for it, since there is no character there.
            const size_t at = next() % (text.size() + 1);
            switch (next() % 4) {
            case 0: text.resize(at); break;
            case 1: text.insert(at, 1, specials[next() % specials.size()]); break;
            case 2: if (at < text.size()) text.erase(at, 1); break;
            default: if (at < text.size()) text[at] = static_cast<char>(next()); break;
            }
        }
        vn::win32::HiveKey root, again;
        uint64_t stamp, stampAgain;
        std::string error;
        if (!vn::win32::RegistryText::Parse(text, root, stamp, error)) {
            // A refusal has to say why.
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++read;
        const std::string written = vn::win32::RegistryText::Write(root, stamp, "test");
        ASSERT_TRUE(vn::win32::RegistryText::Parse(written, again, stampAgain, error)) << error << "\n" << written;
        // Compared with the first output and not with the edited text, which may be spelled
        // differently and mean the same. Writing, reading and writing again must change nothing.
        EXPECT_EQ(vn::win32::RegistryText::Write(again, stampAgain, "test"), written);
    }
    // Guards against a parser that refuses nearly everything, with which the loop would pass
    // without testing the round trip.
    EXPECT_GT(read, 100);
}

TEST_F(RegistryFile, UserFolderFollowsTheConfigurationHome)
{
    // Removed so that XDG_CONFIG_HOME decides the folder. The reset below makes the registry work
    // out its place again.
    unsetenv("VN_REGISTRY_DIR");
    setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    vn::win32::ResetRegistryForTests();
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"Where", 1), ERROR_SUCCESS);
    // Cleared before the check, so the setting does not reach later tests even if the check fails.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(std::filesystem::exists(m_root / "config" / "Quarn" / "registry" / "HKCU.reg"));
}

TEST_F(RegistryFile, FileRemovedBehindTheProgramsBackReadsEmpty)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"Gone", 1), ERROR_SUCCESS);
    std::filesystem::remove(UserFile());
    // No reset comes before this read: the process has to notice by itself that the file is gone
    // and drop what it remembers.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Gone"), 0xDEADBEEFu);
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"Back", 2), ERROR_SUCCESS);
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Back"), 2u);
}

TEST_F(RegistryFile, UnwritableFolderKeepsChangesPendingUntilItCanBeWritten)
{
    // A file where the folder should be: nothing can be made under it.
    WriteText(m_userFolder, "in the way");
    vn::win32::ResetRegistryForTests();
    testing::internal::CaptureStderr();
    // Setting the value succeeds because it is held in memory; the failure comes back from the
    // flush, and the report names the folder.
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, L"Kept", 1), ERROR_SUCCESS);
    EXPECT_NE(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(m_userFolder.string()), std::string::npos);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Kept"), 1u);

    std::filesystem::remove(m_userFolder);
    // The failed flush must not have thrown the change away, so the same call now writes it
    // without the value being set again.
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Kept"), 1u);
}

TEST_F(RegistryFile, ForkedChildDoesNotWriteTheParentsPendingChanges)
{
    HKEY key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(SetDword(key, L"Value", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // Now 1 is on disk and 2 is only in this process's memory.
    ASSERT_EQ(SetDword(key, L"Value", 2), ERROR_SUCCESS);

    const pid_t child = fork();
    if (child == 0) {
        // Its own change, written with whatever it inherited.
        SetDword(HKEY_CURRENT_USER, L"Child", 3);
        // There is no reset in the child, so reading 1 shows that the inherited change to 2 was
        // dropped on this side of the fork.
        const bool sawParentsFile = GetDword(HKEY_CURRENT_USER, kKey, L"Value") == 1;
        // The flush stands first in the condition, so it is carried out even when the value seen
        // was wrong.
        _exit(RegFlushKey(HKEY_CURRENT_USER) == ERROR_SUCCESS && sawParentsFile ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(UserText().find("dword:00000002"), std::string::npos);
    // The parent's close writes its 2 and must keep the 3 that the child has written in the
    // meantime.
    RegCloseKey(key);
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Value"), 2u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Child"), 3u);
}

TEST_F(RegistryFile, FileCutAtEveryLineBoundaryIsSetAsideReportedAndKept)
{
    // A real file, written whole by a flush.
    for (int s = 0; s < 3; ++s) {
        HKEY key = Create(HKEY_CURRENT_USER, (std::wstring(kKey) + L"\\Section" + std::to_wstring(s)).c_str());
        ASSERT_EQ(SetDword(key, L"Number", static_cast<DWORD>(s)), ERROR_SUCCESS);
        ASSERT_EQ(SetString(key, L"Text", L"some text " + std::to_wstring(s)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Folds everything into the file. The missing journal checked below shows that the file alone
    // holds the whole state.
    ASSERT_EQ(vn::win32::FlushRegistry(), ERROR_SUCCESS);
    const std::string whole = ReadText(UserFile());
    ASSERT_FALSE(std::filesystem::exists(UserJournal()));

    // Starts with 0, an empty file, then adds the place after each newline but the last. For
    // "a\nb\n" that gives 0 and 2, so the whole text is not among the cuts. The loop needs a file
    // that ends in a newline: find would otherwise give npos, and npos + 1 wraps to 0.
    std::vector<size_t> cuts { 0 };
    for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1))
        cuts.push_back(at + 1);
    ASSERT_GT(cuts.size(), 10u);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        vn::win32::ResetRegistryForTests();
        std::filesystem::remove_all(m_userFolder);
        const std::string text = whole.substr(0, cut);
        WriteText(UserFile(), text);

        testing::internal::CaptureStderr();
        // Longer cuts still hold this section in full, but a file without its proper end is
        // refused as a whole.
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software\\Quarn\\Shared\\Section0", L"Number"), 0xDEADBEEFu);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(UserFile().string() + " is damaged"), std::string::npos) << report;
        const auto aside = UserFolderEntries("HKCU.reg.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadText(aside[0]), text);

        // Writing again makes a new file and leaves the one set aside alone.
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"New", 1), ERROR_SUCCESS);
        vn::win32::ResetRegistryForTests();
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"New"), 1u);
        EXPECT_EQ(ReadText(aside[0]), text);
    }

    // The whole file reads without a word.
    vn::win32::ResetRegistryForTests();
    std::filesystem::remove_all(m_userFolder);
    WriteText(UserFile(), whole);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, L"Software\\Quarn\\Shared\\Section2", L"Number"), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RegistryFile, JournalRecordCutShortIsNeverWrittenAndTheWholeOnesStay)
{
    HKEY key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(SetDword(key, L"First", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(SetDword(key, L"Second", 2), ERROR_SUCCESS);
    RegCloseKey(key);
    // Marks where the last record will begin: what follows this length in the journal is the
    // record to be cut.
    const std::string before = ReadText(UserJournal());
    key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(SetDword(key, L"Third", 3), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, L"Fourth", L"four"), ERROR_SUCCESS);
    // A deletion in the same record, so that applying only part of it would show as First going
    // missing.
    RegDeleteValueW(key, L"First");
    RegCloseKey(key);
    const std::string whole = ReadText(UserJournal());
    ASSERT_GT(whole.size(), before.size());
    ASSERT_EQ(whole.substr(0, before.size()), before);

    // Cut at every line boundary of the last record, and inside its lines.
    std::vector<size_t> cuts;
    // Stops before the final newline, so no cut leaves the record whole. At a newline the cut
    // falls after it, elsewhere before the character; every seventh position gives cuts inside the
    // lines.
    for (size_t at = before.size(); at < whole.size() - 1; ++at)
        if (whole[at] == '\n' || at == before.size() || at % 7 == 0)
            cuts.push_back(whole[at] == '\n' ? at + 1 : at);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        vn::win32::ResetRegistryForTests();
        WriteText(UserJournal(), whole.substr(0, cut));
        testing::internal::CaptureStderr();
        // First is still there although the cut record may already contain its deletion: a record
        // counts whole or not at all.
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"First"), 1u);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Second"), 2u);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Third"), 0xDEADBEEFu);
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, L"Fourth"), L"#2");
        // The next write goes after the whole records, not after the cut one.
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"Next", 5), ERROR_SUCCESS);
        // A record cut short at the end is what a crash leaves, so it is passed over without a
        // report.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        vn::win32::ResetRegistryForTests();
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Next"), 5u);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Second"), 2u);
        // The cut record was removed before Next was written, so no piece of it lies between whole
        // records.
        EXPECT_EQ(ReadText(UserJournal()).find("Third"), std::string::npos);
    }
}

TEST_F(RegistryFile, DamagedJournalIsSetAsideReportedAndTheChangesBeforeItKept)
{
    for (const wchar_t *name : { L"One", L"Two", L"Three" }) {
        HKEY key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetString(key, name, std::wstring(L"value of ") + name), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    std::string journal = ReadText(UserJournal());
    const size_t two = journal.find("value of Two");
    ASSERT_NE(two, std::string::npos);
    // One letter changes and the length stays, so the record still looks well formed. Only a check
    // of its contents can find this damage.
    journal[two] = 'V';
    vn::win32::ResetRegistryForTests();
    WriteText(UserJournal(), journal);

    testing::internal::CaptureStderr();
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, L"One"), L"value of One");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, L"Two"), L"#2");
    // Three was not touched, but it comes after the damage, and nothing from there on is applied.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, L"Three"), L"#2");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(UserJournal().string() + " is damaged"), std::string::npos) << report;
    const auto aside = UserFolderEntries("HKCU.reg.journal.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), journal);

    // What was kept reaches the file at the next write.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, L"Later", 1), ERROR_SUCCESS);
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kKey, L"One"), L"value of One");
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, nullptr, L"Later"), 1u);
    EXPECT_EQ(ReadText(aside[0]), journal);
}

TEST_F(RegistryFile, ClosingAKeyWritesWhatChangedNotTheWholeFile)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Quarn\\Cache");
    // One mebibyte, so large that rewriting the file for a small change would stand out, and so
    // that the journal has far to grow before it is folded.
    const std::vector<BYTE> large(1 << 20, 0x5A);
    ASSERT_EQ(RegSetValueExW(key, L"Large", 0, REG_BINARY, large.data(), static_cast<DWORD>(large.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(vn::win32::FlushRegistry(), ERROR_SUCCESS);
    const auto fileSize = std::filesystem::file_size(UserFile());
    // A new file is renamed over the old one and so has another inode. An unchanged inode number
    // shows that the file was not rewritten.
    struct stat before;
    ASSERT_EQ(stat(UserFile().c_str(), &before), 0);

    for (DWORD i = 1; i <= 50; ++i) {
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetDword(key, L"Counter", i), ERROR_SUCCESS);
        RegCloseKey(key);
        // Seen by another process at once.
        if (i % 25 == 0) {
            // Done at 25 and 50 only, which is enough to show that another process sees a close
            // without a flush.
            EXPECT_EQ(InChildProcess([i] { return GetDword(HKEY_CURRENT_USER, kKey, L"Counter") == i ? 0 : 1; }), 0);
        }
    }
    struct stat after;
    ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was rewritten";
    // Allows 200 bytes a write, 10000 in all, against a file of more than a megabyte.
    EXPECT_LT(std::filesystem::file_size(UserJournal()), 50u * 200);

    // A journal grown as large as the file is folded into a new one.
    const std::wstring padding(4000, L'p');
    // Each round adds at least 4000 characters. The loop ends when the journal is gone, has
    // reached the size of the file, or the file has a new inode; the limit of 2000 rounds stops it
    // if folding does not happen.
    for (int i = 0; std::filesystem::exists(UserJournal()) && std::filesystem::file_size(UserJournal()) < fileSize; ++i) {
        ASSERT_LT(i, 2000);
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetString(key, L"Padding", padding + std::to_wstring(i)), ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
        if (after.st_ino != before.st_ino)
            break;
    }
    EXPECT_NE(after.st_ino, before.st_ino);
    // and the writes after it go to a new journal again.
    for (DWORD i = 51; i <= 60; ++i) {
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetDword(key, L"Counter", i), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    struct stat folded;
    ASSERT_EQ(stat(UserFile().c_str(), &folded), 0);
    // Ten small writes after the fold must leave the new file in place. Folding at each close from
    // then on would change the inode again.
    EXPECT_EQ(folded.st_ino, after.st_ino) << "the file was rewritten again";
    vn::win32::ResetRegistryForTests();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, kKey, L"Counter"), 60u);
    HKEY cache;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Cache", 0, KEY_READ, &cache), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(cache, L"Large", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // The large value was carried over when the journal was folded.
    EXPECT_EQ(size, large.size());
    RegCloseKey(cache);

    // On a small file too, a journal folded once starts again.
    vn::win32::ResetRegistryForTests();
    std::filesystem::remove_all(m_userFolder);
    int rewrites = 0;
    ino_t last = 0;
    for (DWORD i = 0; i < 1500; ++i) {
        key = Create(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(SetDword(key, L"Small", i), ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
        // Adds 1 whenever the inode differs from the one before. As last starts at 0, making the
        // file counts as the first rewrite, so the limit of 4 leaves room for three folds in 1500
        // writes.
        rewrites += after.st_ino != last;
        last = after.st_ino;
    }
    EXPECT_LE(rewrites, 4);
}

} // namespace

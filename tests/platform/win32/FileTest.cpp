// Files and folders through Windows paths.
#include <vnpath.h>
#include <windows.h>

#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A fresh folder per test, named the Windows way.
class Files : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so m_temp is a new folder too. The
    // Windows spelling is derived from the native one, so m_native has to be filled first.
    void SetUp() override
    {
        // Both strings name one folder. The Windows calls under test go through m_folder and the
        // native checks through m_native, so what one side does is judged by the other.
        m_native = m_temp.Root().string();
        m_folder = VnFromNativePath(m_native);
    }

    // The name is appended as it stands, so a path with folders in it must be passed with
    // backslashes, as in L"missing\\file.txt".
    std::wstring At(const std::wstring &name) const { return m_folder + L"\\" + name; }
    // The native side looks a name up exactly as spelt. The tests on letter case need this: they
    // tell B.txt from b.txt.
    std::string NativeAt(const std::string &name) const { return m_native + "/" + name; }
    // The stream is a temporary that closes at the end of the statement, so the data is written
    // and no descriptor is left open when the Windows call follows. Folders in the name must exist
    // already; a failure is not reported here.
    void Make(const std::string &name, const std::string &contents = "data") const
    {
        std::ofstream(NativeAt(name)) << contents;
    }
    // lstat does not follow links, so a link whose target is gone would still count as existing.
    bool Exists(const std::string &name) const
    {
        struct stat st;
        return lstat(NativeAt(name).c_str(), &st) == 0;
    }
    // A missing file reads as an empty string, just like an empty one. Where the difference
    // matters, Exists has to be checked as well.
    std::string Read(const std::string &name) const
    {
        std::ifstream in(NativeAt(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A failed open gives INVALID_HANDLE_VALUE, not null, and a handle that opens is the caller's
    // to close. A share of 0 lets no other open read, write or delete while the handle lives.
    HANDLE Open(const std::wstring &name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) const
    {
        return CreateFileW(At(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }

    TestSupport::TempFolder m_temp;
    std::string m_native;
    std::wstring m_folder;
};

// For opens that must not be the cause of a sharing conflict themselves.
static const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Runs the five dispositions both on a missing and on an existing file, and checks result, last
// error and what is left on disk.
TEST_F(Files, CreationDispositionsFollowWindows)
{
    struct Case {
        DWORD disposition;
        bool existedBefore;
        bool succeeds;
        // The last error counts on success too: CREATE_ALWAYS and OPEN_ALWAYS succeed on an
        // existing file but leave ERROR_ALREADY_EXISTS, which is how a caller learns that the file
        // was there.
        DWORD error;
        const char *contentsAfter;  // nullptr: no file
    };
    // For example, CREATE_ALWAYS on a file holding "old" succeeds, reports ERROR_ALREADY_EXISTS
    // and leaves it empty, while OPEN_ALWAYS reports the same error but keeps "old".
    const Case cases[] = {
        { CREATE_NEW, false, true, ERROR_SUCCESS, "" },
        { CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old" },
        { CREATE_ALWAYS, false, true, ERROR_SUCCESS, "" },
        { CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "" },
        { OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr },
        { OPEN_EXISTING, true, true, ERROR_SUCCESS, "old" },
        { OPEN_ALWAYS, false, true, ERROR_SUCCESS, "" },
        { OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old" },
        { TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr },
        { TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.existedBefore ? " on a file" : " on nothing"));
        // Clears what the round before left. In the first round there is nothing to remove, so the
        // result is ignored.
        unlink(NativeAt("f.txt").c_str());
        if (c.existedBefore)
            Make("f.txt", "old");
        // A value that no row expects. The rows with ERROR_SUCCESS pass only if the open itself
        // resets the last error.
        SetLastError(12345);
        HANDLE h = Open(L"f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds);
        // Read before CloseHandle and the native checks, since later calls may change the last
        // error.
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        EXPECT_EQ(Exists("f.txt"), c.contentsAfter != nullptr);
        // An empty string means that the file exists and is empty, which Read alone could not tell
        // from a missing file; the Exists check above settles that first.
        if (c.contentsAfter) {
            EXPECT_EQ(Read("f.txt"), c.contentsAfter);
        }
    }
}

TEST_F(Files, OpeningFailsWithTheWindowsErrors)
{
    Make("plain.txt");
    CreateDirectoryW(At(L"folder").c_str(), nullptr);
    struct Case {
        // A full path, not a name for At, because the network path and the empty path lie outside
        // the test folder.
        std::wstring path;
        DWORD access, disposition, error;
    };
    // A missing parent, or a file used as a parent, gives ERROR_PATH_NOT_FOUND, unlike the
    // ERROR_FILE_NOT_FOUND of a missing last part. TRUNCATE_EXISTING needs GENERIC_WRITE, so with
    // read access it is an invalid parameter, as is 0, which is no disposition.
    const Case cases[] = {
        { At(L"missing\\file.txt"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND },
        { At(L"missing\\file.txt"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND },
        { At(L"plain.txt\\below"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND },
        { At(L"folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED },
        { At(L"plain.txt"), GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER },
        { At(L"plain.txt"), GENERIC_READ, 0, ERROR_INVALID_PARAMETER },
        { L"\\\\server\\share\\file.txt", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_NETPATH },
        { L"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND },
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(c.path.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
        // Narrowing character by character is enough for the message because these paths are plain
        // ASCII.
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
    }
    // The same folder that was refused with ERROR_ACCESS_DENIED above opens once
    // FILE_FLAG_BACKUP_SEMANTICS is given.
    HANDLE folder = Open(L"folder", GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    EXPECT_NE(folder, INVALID_HANDLE_VALUE);
    CloseHandle(folder);
}

TEST_F(Files, AReadOnlyFileCanBeReadButNotWrittenOrDeleted)
{
    Make("ro.txt", "keep");
    ASSERT_TRUE(SetFileAttributesW(At(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    // The read-only attribute comes back alone; FILE_ATTRIBUTE_NORMAL stands for a file with no
    // other attribute and is not combined with it.
    EXPECT_EQ(GetFileAttributesW(At(L"ro.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    SetLastError(0);
    EXPECT_EQ(Open(L"ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // CREATE_ALWAYS would empty the file, so the refusal has to come before any truncation. The
    // later check for "keep" proves that it does.
    EXPECT_EQ(Open(L"ro.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(At(L"ro.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE h = Open(L"ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(Read("ro.txt"), "keep");
    // Setting FILE_ATTRIBUTE_NORMAL takes the read-only attribute away, after which the delete
    // that failed above succeeds.
    ASSERT_TRUE(SetFileAttributesW(At(L"ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(At(L"ro.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(At(L"ro.txt").c_str()));
}

TEST_F(Files, SharingModesAreEnforcedBetweenHandles)
{
    Make("shared.txt");
    // This handle stays open through the checks below. It reads and shares reading, so later opens
    // are measured against those two facts.
    HANDLE reader = Open(L"shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE second = Open(L"shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // Closed at once so that the conflicts below are with the first reader alone.
    CloseHandle(second);
    SetLastError(0);
    // The new open shares everything, but it wants to write and the reader does not share writing.
    // Sharing has to fit in both directions.
    EXPECT_EQ(Open(L"shared.txt", GENERIC_WRITE, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The new open must share what the first one does: reading.
    EXPECT_EQ(Open(L"shared.txt", GENERIC_READ, FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Deleting by name also meets the share modes: the reader did not give FILE_SHARE_DELETE.
    EXPECT_FALSE(DeleteFileW(At(L"shared.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Opening for attributes only never conflicts.
    HANDLE attributes = Open(L"shared.txt", 0, 0, OPEN_EXISTING);
    EXPECT_NE(attributes, INVALID_HANDLE_VALUE);
    CloseHandle(attributes);
    CloseHandle(reader);
    // With the last handle gone its share mode no longer counts, so the same delete now works.
    EXPECT_TRUE(DeleteFileW(At(L"shared.txt").c_str()));
}

TEST_F(Files, ReadWriteSeekAndTruncate)
{
    HANDLE h = Open(L"rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    // Four back from the end of ten bytes is position 6, so the next read gets "6789" although the
    // buffer has room for sixteen.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    // ReadFile adds no terminator, so the string is built from the count.
    EXPECT_EQ(std::string(buffer, n), "6789");
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u) << "at the end a read succeeds with nothing";

    SetLastError(0);
    // The position is 10 after the reads, and 10 - 20 would lie before the start.
    // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so the last error is
    // what makes the failure certain.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    // The high word makes the target 4294967296 + 16. Seeking past the end is allowed and does not
    // make the file larger by itself.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    LARGE_INTEGER distance, position;
    distance.QuadPart = 3;
    EXPECT_TRUE(SetFilePointerEx(h, distance, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 3);
    // The end is set at the current position, which the seek above put at 3, so the ten bytes
    // shrink to "012".
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts as a value other than 0 to show that GetFileSize writes the high word.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);

    // On a handle opened without overlapped mode the structure just gives the offset to read from:
    // two bytes from offset 1 of "012" are "12".
    OVERLAPPED at = {};
    at.Offset = 1;
    EXPECT_TRUE(ReadFile(h, buffer, 2, &n, &at));
    EXPECT_EQ(std::string(buffer, n), "12");
    at.Offset = 3;
    // Offset 3 is the end of the file. With an OVERLAPPED a read there fails with
    // ERROR_HANDLE_EOF, while the plain read at the end above succeeded with a count of 0.
    EXPECT_FALSE(ReadFile(h, buffer, 2, &n, &at));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(h);

    HANDLE readOnly = Open(L"rw.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(readOnly, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(readOnly));
    CloseHandle(readOnly);
    // No handle is opened after the close, so the old value still names nothing and has to be
    // refused as invalid.
    EXPECT_FALSE(ReadFile(readOnly, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, ADeleteOnCloseFileGoesWithItsLastHandle)
{
    // The handle must share everything, deletion included, or the second open by name below would
    // be a sharing violation.
    HANDLE h = Open(L"temp.bin", GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE copy;
    // The duplicate refers to the same open file as h, whereas the next call makes a separate open
    // of the same name. Both kinds have to be closed before the file goes.
    DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    HANDLE other = Open(L"temp.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
    CloseHandle(h);
    CloseHandle(copy);
    EXPECT_TRUE(Exists("temp.bin")) << "another open remains";
    CloseHandle(other);
    EXPECT_FALSE(Exists("temp.bin"));
}

TEST_F(Files, AttributesAndTimes)
{
    Make("file.txt", "12345");
    Make(".hidden");
    CreateDirectoryW(At(L"dir").c_str(), nullptr);
    EXPECT_EQ(GetFileAttributesW(At(L"file.txt").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // The leading dot of the name is what makes the file hidden here; no attribute was set on it.
    EXPECT_EQ(GetFileAttributesW(At(L".hidden").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(At(L"dir").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(At(L"nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The parent is missing here, not just the last part, so the error changes from file to path
    // not found.
    EXPECT_EQ(GetFileAttributesW(At(L"nothing\\below").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(At(L"file.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);

    HANDLE h = Open(L"file.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    // The third field is the weekday, which the conversion to FILETIME ignores, so 0 will do.
    // Milliseconds are 0 too, so the time survives in whole seconds.
    SYSTEMTIME st = { 2003, 5, 0, 17, 8, 9, 10, 0 };
    FILETIME when, read;
    SystemTimeToFileTime(&st, &when);
    // A null pointer leaves that time as it is, so only the last write time changes.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &read));
    EXPECT_EQ(CompareFileTime(&when, &read), 0);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.nFileSizeLow, 5u);
    EXPECT_EQ(CompareFileTime(&info.ftLastWriteTime, &when), 0);
    CloseHandle(h);
}

TEST_F(Files, FindMatchesWildcardsWithoutCase)
{
    // The mixed case is deliberate: the patterns below are spelt in other cases and still have to
    // match, while the results must keep the stored spelling.
    for (const char *name : { "Alpha.TXT", "beta.txt", "Gamma.doc", "delta", "a1.txt", "abc.txt" })
        Make(name);
    CreateDirectoryW(At(L"Sub").c_str(), nullptr);
    struct Case {
        const wchar_t *pattern;
        std::vector<std::wstring> expected;
    };
    // The lists are compared in order, so the sorting is tested too: the dot entries first, then
    // names without regard to case, which puts abc.txt before Alpha.TXT. "*." takes names without
    // an extension, "DELTA.*" finds delta although it has no dot, and "*.*" equals "*".
    const Case cases[] = {
        { L"*.TXT", { L"a1.txt", L"abc.txt", L"Alpha.TXT", L"beta.txt" } },
        { L"a?.txt", { L"a1.txt" } },
        { L"A*", { L"a1.txt", L"abc.txt", L"Alpha.TXT" } },
        { L"*A*.DOC", { L"Gamma.doc" } },
        { L"*.", { L".", L"..", L"delta", L"Sub" } },
        { L"DELTA.*", { L"delta" } },
        { L"BETA.TXT", { L"beta.txt" } },
        { L"*", { L".", L"..", L"a1.txt", L"abc.txt", L"Alpha.TXT", L"beta.txt", L"delta", L"Gamma.doc", L"Sub" } },
        { L"*.*", { L".", L"..", L"a1.txt", L"abc.txt", L"Alpha.TXT", L"beta.txt", L"delta", L"Gamma.doc", L"Sub" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern, c.pattern + wcslen(c.pattern)));
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(At(c.pattern).c_str(), &data);
        // Stops the test here, since the loop would otherwise read data that no search has filled
        // in.
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        std::vector<std::wstring> found;
        // FindFirstFileW already delivers the first match, so it is recorded before FindNextFileW
        // is asked for another.
        do {
            found.push_back(data.cFileName);
            if (found.back() == L"Sub") {
                EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
            }
        } while (FindNextFileW(find, &data));
        // FindNextFileW returns false both at the end and on failure; this error marks the normal
        // end. It is read before FindClose can change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(find));
        EXPECT_EQ(found, c.expected);
    }
    WIN32_FIND_DATAW data;
    SetLastError(0);
    // An existing folder without a match gives file not found; a missing folder, as below, gives
    // path not found.
    EXPECT_EQ(FindFirstFileW(At(L"zeta*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(At(L"nowhere\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    HANDLE find = FindFirstFileW(At(L"sub\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "the folder is found without case too";
    // The refused CloseHandle must leave the search alive, because FindClose on the same handle
    // has to succeed next.
    EXPECT_FALSE(CloseHandle(find)) << "a search is closed with FindClose";
    EXPECT_TRUE(FindClose(find));
}

TEST_F(Files, NamesAreFoundWithoutCase)
{
    Make("software.dat", "settings");
    CreateDirectoryW(At(L"Config").c_str(), nullptr);
    Make("Config/Inner.ini", "inner");
    HANDLE h = Open(L"Software.DAT", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16];
    DWORD n = 0;
    ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    EXPECT_EQ(std::string(buffer, n), "settings");
    CloseHandle(h);
    // The conversion yields the stored spelling of both the folder and the file, not the one asked
    // for.
    EXPECT_EQ(VnToNativePath(At(L"CONFIG\\inner.INI")), NativeAt("Config/Inner.ini"));
    // A new file in a folder named with other case lands in that folder.
    h = Open(L"config\\New.txt", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // Checked natively with the exact name Config, so a second folder called config would not
    // pass.
    EXPECT_TRUE(Exists("Config/New.txt"));
    // Creating a name that exists with other case opens the existing file.
    h = Open(L"SOFTWARE.dat", GENERIC_WRITE, 0, CREATE_NEW);
    // CREATE_NEW treats the name as taken although its case differs, so there is no handle to
    // close.
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(Files, MoveCopyAndDelete)
{
    // The contents match the names, so after each step a read shows which file ended up where.
    Make("a.txt", "A");
    Make("b.txt", "B");
    SetLastError(0);
    EXPECT_FALSE(MoveFileW(At(L"a.txt").c_str(), At(L"b.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileW(At(L"a.txt").c_str(), At(L"B.TXT").c_str())) << "the target exists in other case";
    EXPECT_TRUE(MoveFileExW(At(L"a.txt").c_str(), At(L"b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read("b.txt"), "A");
    EXPECT_FALSE(Exists("a.txt"));
    // Without regard to case the target is the source itself. It must not count as an existing
    // target, or a rename that changes only case would fail like the one to B.TXT above.
    EXPECT_TRUE(MoveFileW(At(L"b.txt").c_str(), At(L"B.txt").c_str())) << "a change of case only";
    EXPECT_TRUE(Exists("B.txt"));
    EXPECT_FALSE(Exists("b.txt"));
    EXPECT_FALSE(MoveFileW(At(L"gone.txt").c_str(), At(L"x.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    Make("c.txt", "C");
    // TRUE asks to fail if the target exists. The error is ERROR_FILE_EXISTS, where MoveFileW
    // reported ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileW(At(L"B.txt").c_str(), At(L"c.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The copy has to overwrite c.txt under its stored name; the native read of c.txt then finds
    // "A" instead of "C".
    EXPECT_TRUE(CopyFileW(At(L"B.txt").c_str(), At(L"C.TXT").c_str(), FALSE));
    EXPECT_EQ(Read("c.txt"), "A");
    EXPECT_TRUE(CopyFileW(At(L"B.txt").c_str(), At(L"d.txt").c_str(), TRUE));
    EXPECT_EQ(Read("d.txt"), "A");
    WIN32_FILE_ATTRIBUTE_DATA source, copy;
    GetFileAttributesExW(At(L"B.txt").c_str(), GetFileExInfoStandard, &source);
    GetFileAttributesExW(At(L"d.txt").c_str(), GetFileExInfoStandard, &copy);
    // A copy takes over the last write time of its source instead of the time of copying.
    EXPECT_EQ(CompareFileTime(&source.ftLastWriteTime, &copy.ftLastWriteTime), 0);
    EXPECT_FALSE(CopyFileW(At(L"none.txt").c_str(), At(L"e.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(DeleteFileW(At(L"D.TXT").c_str()));
    EXPECT_FALSE(DeleteFileW(At(L"d.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, ReplaceKeepsTheReplacedFilesPermissions)
{
    Make("doc.vnd", "old");
    Make("doc.new", "new");
    // The two modes differ so that the result shows whose was kept: 0640 from the replaced file,
    // 0600 from the new one.
    chmod(NativeAt("doc.vnd").c_str(), 0640);
    chmod(NativeAt("doc.new").c_str(), 0600);
    // The old contents go to the backup and the new ones take the old name. The target is given as
    // DOC.vnd, yet the name on disk stays doc.vnd.
    EXPECT_TRUE(ReplaceFileW(At(L"DOC.vnd").c_str(), At(L"doc.new").c_str(), At(L"doc.bak").c_str(),
                             REPLACEFILE_WRITE_THROUGH, nullptr, nullptr));
    EXPECT_EQ(Read("doc.vnd"), "new");
    EXPECT_EQ(Read("doc.bak"), "old");
    EXPECT_FALSE(Exists("doc.new"));
    struct stat st;
    ASSERT_EQ(stat(NativeAt("doc.vnd").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A read-only file, or one that is not there, is not replaced.
    Make("doc.new", "newer");
    chmod(NativeAt("doc.vnd").c_str(), 0440);
    SetLastError(0);
    // 0440 has no write bit, which makes the file read-only in the Windows sense. The reads that
    // follow show that a refused replacement leaves both files as they were.
    EXPECT_FALSE(ReplaceFileW(At(L"doc.vnd").c_str(), At(L"doc.new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Read("doc.vnd"), "new");
    EXPECT_FALSE(ReplaceFileW(At(L"none.vnd").c_str(), At(L"doc.new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Read("doc.new"), "newer");
}

TEST_F(Files, FoldersAndTheCurrentFolder)
{
    EXPECT_TRUE(CreateDirectoryW(At(L"one").c_str(), nullptr));
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(At(L"ONE").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // CreateDirectoryW makes one level at a time, so the missing parent "two" is an error.
    EXPECT_FALSE(CreateDirectoryW(At(L"two\\three").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    Make("one/inside.txt");
    EXPECT_FALSE(RemoveDirectoryW(At(L"one").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // Each call refuses the other's kind, with different errors: DeleteFileW on a folder gives
    // access denied, RemoveDirectoryW on a file gives ERROR_DIRECTORY.
    EXPECT_FALSE(DeleteFileW(At(L"one").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryW(At(L"one\\inside.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

    // The current folder belongs to the whole process, so it is saved here and put back below. The
    // checks in between are EXPECTs, so a failure there does not skip the restoring.
    wchar_t saved[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(At(L"one").c_str()));
    wchar_t now[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_EQ(std::wstring(now, length), At(L"one"));
    // On success the length leaves out the terminator; with a buffer that is too small the result
    // is the size needed, terminator included, hence one more.
    EXPECT_EQ(GetCurrentDirectoryW(3, now), length + 1) << "too small: the size needed";
    HANDLE relative = CreateFileW(L"inside.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(relative, INVALID_HANDLE_VALUE);
    CloseHandle(relative);
    // Done before the folder is removed, so that the process does not stand in a folder that is
    // about to go.
    EXPECT_TRUE(SetCurrentDirectoryW(saved));
    EXPECT_TRUE(DeleteFileW(At(L"one\\inside.txt").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(At(L"one").c_str()));
}

TEST_F(Files, TemporaryNames)
{
    wchar_t temp[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(temp[length - 1], L'\\');
    EXPECT_EQ(GetTempPathW(1, temp), length + 1);

    wchar_t name[MAX_PATH];
    UINT number = GetTempFileNameW(m_folder.c_str(), L"vnx", 0, name);
    ASSERT_NE(number, 0u);
    // rfind with start 0 can match just at the beginning, so this tests for the prefix without
    // searching the rest.
    EXPECT_EQ(std::wstring(name).rfind(m_folder + L"\\vnx", 0), 0u);
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "the file is made";
    wchar_t second[MAX_PATH];
    // The number 0 asks for a free name. The file made by the first call is still there, so the
    // second must differ.
    EXPECT_NE(GetTempFileNameW(m_folder.c_str(), L"vnx", 0, second), 0u);
    EXPECT_NE(std::wstring(second), std::wstring(name));
    // A number other than 0 is used as given and returned. It appears in the name in upper-case
    // hexadecimal: 0x1A2B gives vnx1A2B.tmp.
    EXPECT_EQ(GetTempFileNameW(m_folder.c_str(), L"vnx", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::wstring(name), m_folder + L"\\vnx1A2B.tmp");
    EXPECT_EQ(GetTempFileNameW(At(L"missing").c_str(), L"vnx", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(FullPaths, ResolveDotsAndTheCurrentFolder)
{
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    struct Case {
        std::wstring in, out, file;
    };
    // A ".." removes the part before it but stops at the drive root or at the network share. A
    // rooted path without a drive takes that of the current folder, so C: is expected there, and a
    // trailing backslash leaves no file part.
    const Case cases[] = {
        { L"C:\\a\\..\\b\\.\\c", L"C:\\b\\c", L"c" },
        { L"C:/a//b/", L"C:\\a\\b\\", L"" },
        { L"C:\\", L"C:\\", L"" },
        { L"C:\\..\\..", L"C:\\", L"" },
        { L"\\x\\y.txt", L"C:\\x\\y.txt", L"y.txt" },
        { L"rel\\name.txt", std::wstring(cwd) + L"\\rel\\name.txt", L"name.txt" },
        { L"\\\\server\\share\\x\\..\\y", L"\\\\server\\share\\y", L"y" },
    };
    for (const Case &c : cases) {
        wchar_t buffer[MAX_PATH];
        LPWSTR file = nullptr;
        DWORD length = GetFullPathNameW(c.in.c_str(), MAX_PATH, buffer, &file);
        EXPECT_EQ(std::wstring(buffer, length), c.out);
        // The file pointer stays null when the path ends in a backslash; the table writes that as
        // an empty string.
        EXPECT_EQ(file ? std::wstring(file) : std::wstring(), c.file);
    }
    wchar_t small[4];
    // The path has 10 characters, and a buffer of 4 cannot hold it, so the result is 10 + 1 for
    // the terminator.
    EXPECT_EQ(GetFullPathNameW(L"C:\\abc\\def", 4, small, nullptr), 11u);
}

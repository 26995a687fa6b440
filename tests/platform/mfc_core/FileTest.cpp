// The file classes: Windows paths, error causes, text line ends, finding.
#include "CoreTestUtil.h"
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// Runs the file classes against real files in a temporary folder and checks the outcome from
// outside them. Put and Get prepare and read back files without going through the class under
// test, while Win gives the same places as Windows paths. Errors are compared by running a lambda
// through FileCause or ArchiveCause and matching the cause it yields. Files that are written first
// sit in an inner block, because their contents are compared only once the destructor has closed
// them. The memory file cases touch no disk and check buffer ownership instead.
TEST(FileOpen, ErrorsMapToFileExceptionCauses)
{
    TempFolder dir;
    dir.Put("existing.bin", "data");
    mkdir(dir.Native("folder").c_str(), 0755);
    // The table separates a missing last part from a missing parent: "missing.bin" gives
    // fileNotFound, but "nofolder\\file.bin" gives badPath, even with modeCreate. A file used as a
    // folder and an empty name also count as bad paths.
    struct Case {
        const char *what;
        CString path;
        UINT flags;
        int cause;
        LONG osError;
    } cases[] = {
        { "missing file", dir.Win("missing.bin"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND },
        { "missing folder", dir.Win("nofolder\\file.bin"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND },
        { "create in missing folder", dir.Win("nofolder\\new.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND },
        { "folder as a file", dir.Win("folder"), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED },
        { "file as a folder", dir.Win("existing.bin\\x"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND },
        { "empty name", CString(), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CFile file;
        CFileException e;
        EXPECT_FALSE(file.Open(c.path, c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_lOsError, c.osError);
        EXPECT_EQ(e.m_strFileName, c.path);
        // Open has to leave the thread's last error set as well as fill the exception. It is read
        // before the constructor below opens the path again.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.osError));
        // A failed Open leaves the null handle, so the object holds nothing to close.
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
        // The constructor throws the same.
        EXPECT_EQ(FileCause([&] { CFile thrown(c.path, c.flags); }), c.cause);
    }

    // The superuser may write to a file whatever its permission bits say, so mode 0444 would
    // refuse nothing and the check is left out for that user.
    if (geteuid() != 0) {
        dir.Put("readonly.bin", "keep");
        chmod(dir.Native("readonly.bin").c_str(), 0444);
        EXPECT_EQ(FileCause([&] { CFile f(dir.Win("readonly.bin"), CFile::modeWrite); }), CFileException::accessDenied);
    }
}

TEST(FileOpen, ErrorMessageNamesTheFile)
{
    CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, L"C:\\x\\doc.vn");
    TCHAR sz[256];
    EXPECT_TRUE(e.GetErrorMessage(sz, 256));
    EXPECT_NE(wcsstr(sz, L"C:\\x\\doc.vn"), nullptr);
    // Four characters hold three of the message and the terminator. A message that is too long is
    // cut, and the call still succeeds.
    TCHAR tiny[4];
    EXPECT_TRUE(e.GetErrorMessage(tiny, 4));
    EXPECT_EQ(wcslen(tiny), 3u);
}

TEST(FileIo, ReadWriteSeekAndLengthThroughAWindowsPath)
{
    TempFolder dir;
    CString path = dir.Win("data.bin");
    {
        // The block ends the exclusive opening, so the reader and writer further down can open the
        // same path.
        CFile file(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetLength(), 10u);
        // Three back from the end of ten bytes is offset 7, which leaves "789" to read.
        EXPECT_EQ(file.Seek(-3, CFile::end), 7u);
        // Read adds no terminator. The zeros already in the buffer end the text for the string
        // comparison.
        char buf[8] = {};
        EXPECT_EQ(file.Read(buf, 8), 3u);
        EXPECT_STREQ(buf, "789");
        // Reading at the end is no error: it returns 0 and leaves the buffer alone.
        EXPECT_EQ(file.Read(buf, 8), 0u);
        file.SeekToBegin();
        EXPECT_EQ(file.Seek(2, CFile::current), 2u);
        // Overwrites "23" at offset 2, giving "01ab456789" and position 4.
        file.Write("ab", 2);
        EXPECT_EQ(file.GetPosition(), 4u);
        // Cuts the file to "01ab45" and also moves the position from 4 to the new end, 6.
        file.SetLength(6);
        EXPECT_EQ(file.GetPosition(), 6u);
        // From position 6 this would land at -94. A target before the start throws.
        EXPECT_EQ(FileCause([&] { file.Seek(-100, CFile::current); }), CFileException::badSeek);
        EXPECT_EQ(file.GetFilePath(), path);
        EXPECT_EQ(file.GetFileName(), L"data.bin");
        EXPECT_EQ(file.GetFileTitle(), L"data");
        CFileStatus status;
        EXPECT_TRUE(file.GetStatus(status));
        EXPECT_EQ(status.m_size, 6u);
    }
    EXPECT_EQ(dir.Get("data.bin"), "01ab45");

    // Writing to a file opened for reading is refused; reading one opened for writing too.
    CFile reader(path, CFile::modeRead | CFile::shareDenyNone);
    EXPECT_EQ(FileCause([&] { reader.Write("x", 1); }), CFileException::accessDenied);
    // modeNoTruncate keeps the contents although modeCreate is given. Both openings need
    // shareDenyNone, since reader still holds the file.
    CFile writer(path, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeCreate | CFile::shareDenyNone);
    char c;
    EXPECT_EQ(FileCause([&] { writer.Read(&c, 1); }), CFileException::accessDenied);
    // Neither the refused calls nor the second opening changed the file.
    EXPECT_EQ(dir.Get("data.bin"), "01ab45");
}

TEST(FileIo, ExclusiveOpeningRefusesOthersWithoutTruncating)
{
    TempFolder dir;
    dir.Put("doc.vn", "precious");
    CFile owner(dir.Win("doc.vn"), CFile::modeReadWrite | CFile::shareExclusive);
    CFileException e;
    CFile other;
    // modeCreate would empty the file, so the sharing conflict must be found before anything is
    // truncated. The contents check below fails if that order is reversed.
    EXPECT_FALSE(other.Open(dir.Win("doc.vn"), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(dir.Get("doc.vn"), "precious");
    // Closing gives up the exclusive hold. The object whose Open failed can then be used for
    // another try.
    owner.Close();
    EXPECT_TRUE(other.Open(dir.Win("doc.vn"), CFile::modeRead | CFile::shareDenyWrite, &e));
}

TEST(FileIo, RenameKeepsAnExistingTargetAndRemoveReportsMissingFiles)
{
    TempFolder dir;
    dir.Put("a.txt", "A");
    dir.Put("b.txt", "B");
    // A plain POSIX rename would replace b.txt silently. Here an existing target has to refuse the
    // call and keep its contents.
    EXPECT_EQ(FileCause([&] { CFile::Rename(dir.Win("a.txt"), dir.Win("b.txt")); }), CFileException::accessDenied);
    EXPECT_EQ(dir.Get("b.txt"), "B");
    CFile::Rename(dir.Win("a.txt"), dir.Win("c.txt"));
    EXPECT_EQ(dir.Get("c.txt"), "A");
    // Get answers with this text when there is no such file, so a missing file differs from an
    // empty one.
    EXPECT_EQ(dir.Get("a.txt"), "<missing>");
    CFile::Remove(dir.Win("c.txt"));
    EXPECT_EQ(FileCause([&] { CFile::Remove(dir.Win("c.txt")); }), CFileException::fileNotFound);

    CFileStatus status;
    EXPECT_TRUE(CFile::GetStatus(dir.Win("b.txt"), status));
    EXPECT_EQ(status.m_size, 1u);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    EXPECT_EQ(CString(status.m_szFullName), dir.Win("b.txt"));
    // With no argument, Win names the temporary folder itself, which must report the directory
    // bit.
    EXPECT_TRUE(CFile::GetStatus(dir.Win(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
    EXPECT_FALSE(CFile::GetStatus(dir.Win("none"), status));
}

TEST(FileIo, NamesMatchWithoutCaseAndAnyNameSurvives)
{
    TempFolder dir;
    dir.Put("Doc.txt", "doc");
    // The file on disk is "Doc.txt", so on a file system that tells case apart the name has to be
    // matched against the folder's entries.
    CFile upper(dir.Win("DOC.TXT"), CFile::modeRead);
    char buf[8] = {};
    EXPECT_EQ(upper.Read(buf, sizeof(buf)), 3u);
    EXPECT_STREQ(buf, "doc");
    upper.Close();

    // A change of case alone renames.
    CFile::Rename(dir.Win("doc.txt"), dir.Win("DOC.txt"));
    EXPECT_EQ(dir.Get("DOC.txt"), "doc");
    EXPECT_EQ(dir.Get("Doc.txt"), "<missing>");

    // A name that is not UTF-8 comes back from a search and opens as it is.
    dir.Put("odd\xFF.bin", "odd");
    CFileFind finder;
    // The steps below use the match, so the test stops here if there is none.
    ASSERT_TRUE(finder.FindFile(dir.Win("odd*.bin")));
    // FindFile only starts the search. This call makes the first match current, and GetFilePath
    // depends on it. Its result, whether more matches follow, does not matter here.
    finder.FindNextFile();
    CFile odd(finder.GetFilePath(), CFile::modeRead);
    EXPECT_EQ(odd.GetLength(), 3u);
    odd.Close();
    CFile::Remove(finder.GetFilePath());
    EXPECT_EQ(dir.Get("odd\xFF.bin"), "<missing>");

    // Network paths have no place here, and never fall back to the root.
    CFileFind network;
    EXPECT_FALSE(network.FindFile(L"\\\\server\\share\\*.*"));
    CFileException e;
    EXPECT_FALSE(CFile().Open(L"\\\\server\\share\\a.txt", CFile::modeRead, &e));
    EXPECT_EQ(e.m_lOsError, ERROR_BAD_NETPATH);
}

TEST(FileIo, ArchiveOverARealFile)
{
    TempFolder dir;
    {
        CFile file(dir.Win("a.bin"), CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, the archive is destroyed first and can still flush into the
        // open file.
        CArchive ar(&file, CArchive::store);
        ar << CString(L"file") << static_cast<DWORD>(42);
    }  // the archive flushes when it goes
    CFile file(dir.Win("a.bin"), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.m_strFileName, dir.Win("a.bin"));
    CString s;
    DWORD dw;
    // Values must be read in the order and with the types they were stored. Nothing remains
    // afterwards, so one more read reports endOfFile.
    ar >> s >> dw;
    EXPECT_EQ(s, L"file");
    EXPECT_EQ(dw, 42u);
    EXPECT_EQ(ArchiveCause([&] { ar >> dw; }), CArchiveException::endOfFile);
}

// --------------------------------------------------------------------------

TEST(MemFile, GrowsAttachesAndDetaches)
{
    // The buffer grows in steps of 16 bytes, so 100 writes of 8 bytes make it grow many times and
    // end at length 800.
    CMemFile grow(16);
    for (int i = 0; i < 100; ++i) grow.Write("abcdefgh", 8);
    EXPECT_EQ(grow.GetLength(), 800u);
    // The position may go past the end. Writing one byte at 1000 makes the length 1001 and leaves
    // bytes 800 to 999 as a gap.
    grow.Seek(1000, CFile::begin);
    grow.Write("z", 1);
    EXPECT_EQ(grow.GetLength(), 1001u);
    // Starts as ones, so zeros can only come from the read.
    BYTE gap[4] = { 1, 1, 1, 1 };
    grow.Seek(900, CFile::begin);
    grow.Read(gap, 4);
    EXPECT_EQ(gap[0] | gap[1] | gap[2] | gap[3], 0);  // a gap reads as zeros
    EXPECT_EQ(FileCause([&] { grow.Seek(-1, CFile::begin); }), CFileException::badSeek);
    // Detach hands the memory to the caller, who must free it, and leaves the file empty.
    BYTE *p = grow.Detach();
    EXPECT_EQ(p[0], 'a');
    free(p);
    EXPECT_EQ(grow.GetLength(), 0u);

    // A fixed buffer is the file; writing past it is out of memory.
    BYTE fixed[4] = { 'w', 'x', 'y', 'z' };
    // Without a growth step the array counts as existing contents, so the length is 4 at once and
    // the size cannot change.
    CMemFile attached(fixed, 4);
    char buf[5] = {};
    EXPECT_EQ(attached.Read(buf, 5), 4u);
    EXPECT_STREQ(buf, "wxyz");
    attached.SeekToBegin();
    attached.Write("W", 1);
    EXPECT_EQ(fixed[0], 'W');
    try {
        // The position is 1 after the write of "W", so eight more bytes would need 9 where there
        // are 4.
        attached.Write("too much", 8);
        ADD_FAILURE();
    } catch (CMemoryException *e) {
        // The exception is thrown as a pointer, and whoever catches it must delete it.
        e->Delete();
    }

    // A growing attached buffer stays the caller's when the file outgrows it.
    BYTE small[2] = { '1', '2' };
    // With a growth step the array is only room to write in, so the file starts empty rather than
    // 2 bytes long.
    CMemFile growing(small, 2, 16);
    EXPECT_EQ(growing.GetLength(), 0u);
    growing.Write("0123456789", 10);
    EXPECT_EQ(growing.GetLength(), 10u);
    EXPECT_EQ(small[0], '1');  // untouched: the file moved to its own memory
    char back[11] = {};
    growing.SeekToBegin();
    EXPECT_EQ(growing.Read(back, 10), 10u);
    EXPECT_STREQ(back, "0123456789");
}

// --------------------------------------------------------------------------

TEST(StdioFile, TextModeTranslatesLineEnds)
{
    TempFolder dir;
    {
        CStdioFile file(dir.Win("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString(L"first\nsecond caf\u00E9 \u20AC\n");
        file.WriteString(L"last");
    }
    EXPECT_EQ(dir.Get("t.txt"), "first\r\nsecond caf\xE9 \x80\r\nlast");

    CStdioFile file(dir.Win("t.txt"), CFile::modeRead | CFile::typeText);
    CString line;
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, L"first");
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, L"second caf\u00E9 \u20AC");
    // The last line counts although no line end follows it. Only the next call returns FALSE, and
    // it also empties the string.
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, L"last");
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(StdioFile, LineEndCases)
{
    // A line end closes a line and does not open another: "\n\n" gives two empty lines, not three,
    // and empty contents give none.
    struct Case {
        const char *contents;
        UINT type;
        std::vector<CString> lines;
    } cases[] = {
        { "a\r\nb\nc", CFile::typeText, { L"a", L"b", L"c" } },
        { "a\rb\r\n", CFile::typeText, { L"a\rb" } },             // a lone CR stays
        { "\n\n", CFile::typeText, { L"", L"" } },
        { "", CFile::typeText, {} },
        { "a\r\nb", CFile::typeBinary, { L"a\r", L"b" } },        // binary keeps CR
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contents);
        TempFolder dir;
        dir.Put("f.txt", c.contents);
        CStdioFile file(dir.Win("f.txt"), CFile::modeRead | c.type);
        std::vector<CString> lines;
        CString line;
        while (file.ReadString(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }

    TempFolder dir;
    dir.Put("g.txt", "one\r\ntwo");
    CStdioFile file(dir.Win("g.txt"), CFile::modeRead);
    TCHAR buf[16];
    // This form keeps the line end in the buffer, unlike the one that fills a CString. No type
    // flag was given, and the file is still read as text.
    EXPECT_STREQ(file.ReadString(buf, 16), L"one\n");
    // Room for three is two characters and the terminator. The rest of the line stays for the next
    // call, so "two" arrives as "tw" and "o".
    EXPECT_STREQ(file.ReadString(buf, 3), L"tw");
    EXPECT_STREQ(file.ReadString(buf, 16), L"o");
    EXPECT_EQ(file.ReadString(buf, 16), nullptr);
    char raw[8] = {};
    file.SeekToBegin();
    // Read translates too: the 8 bytes on disk arrive as 7.
    EXPECT_EQ(file.Read(raw, 7), 7u);
    EXPECT_STREQ(raw, "one\ntwo");
}

TEST(StdioFile, UnicodeTextIsUtf16)
{
    TempFolder dir;
    {
        CStdioFile file(dir.Win("u.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeUnicode);
        file.WriteString(L"\u4E2D\n\U0001F600");
    }
    // The length is given because the bytes contain zeros. U+4E2D is 2D 4E in little-endian order,
    // LF becomes 0D 00 0A 00, and U+1F600 becomes the surrogate pair D83D DE00. No byte order mark
    // is written.
    EXPECT_EQ(dir.Get("u.txt"), std::string("\x2D\x4E\r\0\n\0\x3D\xD8\x00\xDE", 10));
    dir.Put("bom.txt", std::string("\xFF\xFEh\0i\0\r\0\n\0", 10));
    CStdioFile file(dir.Win("bom.txt"), CFile::modeRead | CFile::typeUnicode);
    CString line;
    // The mark FF FE at the start is skipped and does not become part of the line.
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, L"hi");
    EXPECT_FALSE(file.ReadString(line));
}

TEST(StdioFile, WritingWithoutCreateAppends)
{
    TempFolder dir;
    dir.Put("log.txt", "old\r\n");
    {
        // Opening must neither empty the file nor start at offset 0, or "old" would be lost.
        CStdioFile file(dir.Win("log.txt"), CFile::modeWrite);
        file.WriteString(L"new\n");
    }
    EXPECT_EQ(dir.Get("log.txt"), "old\r\nnew\r\n");
}

// --------------------------------------------------------------------------

TEST(FileFind, WildcardsMatchWithoutCase)
{
    TempFolder dir;
    // Each file holds five bytes, which the length check further down relies on.
    for (const char *name : { "Alpha.TXT", "beta.txt", "gamma.dat", "noext", ".hidden" }) dir.Put(name, "12345");
    mkdir(dir.Native("Sub").c_str(), 0755);

    auto find = [&](const char *pattern) {
        std::vector<CString> names;
        CFileFind finder;
        BOOL bMore = finder.FindFile(dir.Win(pattern));
        while (bMore) {
            // FindNextFile makes a match current and returns whether another follows. The name is
            // taken after the call even when it returns FALSE, or the last match would be lost.
            bMore = finder.FindNextFile();
            names.push_back(finder.GetFileName());
        }
        return names;
    };
    // The vectors are compared in order, so matches must come sorted without regard to case, dots
    // first. As in Windows, "*.*" and "noext.*" also match names that have no dot.
    struct Case {
        const char *pattern;
        std::vector<CString> names;
    } cases[] = {
        { "*.txt", { L"Alpha.TXT", L"beta.txt" } },
        { "*.TxT", { L"Alpha.TXT", L"beta.txt" } },
        { "?eta.*", { L"beta.txt" } },
        { "noext.*", { L"noext" } },
        { "NOEXT.", { L"noext" } },
        { "a*", { L"Alpha.TXT" } },
        { "*a*a*", { L"Alpha.TXT", L"gamma.dat" } },
        { "BETA.TXT", { L"beta.txt" } },
        { "*.*", { L".", L"..", L".hidden", L"Alpha.TXT", L"beta.txt", L"gamma.dat", L"noext", L"Sub" } },
        { "*.none", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(find(c.pattern), c.names);
    }

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(dir.Win("*")));
    std::map<CString, CString> kinds;
    BOOL bMore = TRUE;
    while (bMore) {
        bMore = finder.FindNextFile();
        // Dots are asked about first because "." and ".." are folders too, and ".hidden" must not
        // count as dots.
        CString kind = finder.IsDots() ? L"dots" : finder.IsDirectory() ? L"dir" : finder.IsHidden() ? L"hidden" : L"file";
        kinds[finder.GetFileName()] = kind;
        if (finder.GetFileName() == L"gamma.dat") {
            EXPECT_EQ(finder.GetLength(), 5u);
            EXPECT_EQ(finder.GetFilePath(), dir.Win("gamma.dat"));
            EXPECT_EQ(finder.GetFileTitle(), L"gamma");
            EXPECT_EQ(finder.GetRoot(), dir.Win());
            FILETIME ft;
            EXPECT_TRUE(finder.GetLastWriteTime(&ft));
            // Joins the two halves into a count of 100-nanosecond ticks since 1601. Dividing by
            // 10,000,000 gives seconds, and 11,644,473,600 seconds lie between 1601 and 1970. The
            // result may differ from the current time by ten minutes.
            ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
            EXPECT_NEAR(static_cast<double>(ticks / 10000000ULL - 11644473600ULL), static_cast<double>(time(nullptr)), 600.0);
        }
    }
    EXPECT_EQ(kinds[L".."], L"dots");
    EXPECT_EQ(kinds[L"Sub"], L"dir");
    EXPECT_EQ(kinds[L".hidden"], L"hidden");
    EXPECT_EQ(kinds[L"noext"], L"file");
    EXPECT_FALSE(CFileFind().FindFile(dir.Win("nofolder\\*.*")));
}

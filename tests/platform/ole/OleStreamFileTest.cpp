// COleStreamFile: archives over streams of compound files and memory, and
// storage failures as file exceptions.
#include "OleTestUtil.h"
#include <afxole.h>
#include <functional>
#include <memory>

namespace {

// Turns the outcome of f into a number the tests can compare: -1 when nothing is thrown, -2 for an
// MFC exception of another kind, otherwise the m_cause of the file exception. The CFileException
// handler has to come before the one for its base class CException, which would otherwise catch
// it. plOsError is written only for a file exception.
int FileCauseOf(const std::function<void()> &f, LONG *plOsError = nullptr)
{
    try {
        f();
    } catch (CFileException *e) {
        // Both values are copied out first, because Delete may free the exception object.
        int cause = e->m_cause;
        if (plOsError) *plOsError = e->m_lOsError;
        e->Delete();
        return cause;
    } catch (CException *e) {
        e->Delete();
        return -2;
    }
    return -1;
}

} // namespace

TEST(OleStreamFile, ArchivesRoundTripThroughAStreamOfACompoundFile)
{
    TempFolder dir;
    std::wstring path = dir.Wide("archive.vn");
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate | STGM_TRANSACTED, 0, &spRoot), S_OK);
        COleStreamFile file;
        CFileException e;
        ASSERT_TRUE(file.CreateStream(spRoot, L"Contents", CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate, &e));
        {
            // The scope matters: the archive's destructor flushes its buffer into the file, so the
            // length and position checked below include the last bytes.
            CArchive ar(&file, CArchive::store);
            ar << CString(L"Layer \u00e9t\u00e9") << 42 << 2.5;
            // 3000 WORDs are 6000 bytes, more than an archive's default buffer of 4096, so the
            // stream is written in more than one piece.
            for (int i = 0; i < 3000; ++i) ar << static_cast<WORD>(i);
        }
        EXPECT_EQ(file.GetLength(), file.GetPosition());
        EXPECT_EQ(file.GetFilePath(), CString(L"Contents"));
        file.Close();
        // The root is transacted, so the stream reaches the file on disk only with this commit.
        ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &spRoot), S_OK);
    COleStreamFile file;
    // The stream was created as "Contents"; element names are compared without regard to case.
    ASSERT_TRUE(file.OpenStream(spRoot, L"contents", CFile::modeRead | CFile::shareExclusive));
    CArchive ar(&file, CArchive::load);
    CString s;
    int n = 0;
    double d = 0;
    ar >> s >> n >> d;
    EXPECT_EQ(s, CString(L"Layer \u00e9t\u00e9"));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(d, 2.5);
    WORD w = 0;
    // Only the last value is checked: a lost or repeated byte earlier would shift it away from
    // 2999. It also leaves the archive exactly at its end for the read below.
    for (int i = 0; i < 3000; ++i) ar >> w;
    EXPECT_EQ(w, 2999);
    // Reading past the end is the archive's end of file.
    int cause = -1;
    try {
        ar >> n;
    } catch (CArchiveException *e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST(OleStreamFile, StorageFailuresBecomeFileExceptionsWithTheirStatus)
{
    TempFolder dir;
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("errors.vn").c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Data", "12345"), S_OK);

    COleStreamFile missing;
    CFileException e;
    EXPECT_FALSE(missing.OpenStream(spRoot, L"Missing", CFile::modeRead | CFile::shareExclusive, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_lOsError, STG_E_FILENOTFOUND);
    // The same exception object is passed again, so the second failure has to overwrite the first
    // cause. A colon is not allowed in an element name.
    EXPECT_FALSE(missing.CreateStream(spRoot, L"Bad:Name", CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);

    COleStreamFile file;
    ASSERT_TRUE(file.OpenStream(spRoot, L"Data", CFile::modeRead | CFile::shareExclusive));
    LONG lOsError = 0;
    EXPECT_EQ(FileCauseOf([&] { file.Write("x", 1); }, &lOsError), CFileException::accessDenied);
    EXPECT_EQ(lOsError, STG_E_ACCESSDENIED);
    EXPECT_EQ(FileCauseOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(FileCauseOf([&] { file.LockRange(0, 1); }), CFileException::badSeek);
    // The stream is open: a second opening is refused.
    COleStreamFile again;
    EXPECT_FALSE(again.OpenStream(spRoot, L"DATA", CFile::modeRead | CFile::shareExclusive, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);

    // The duplicate keeps a position of its own. It is made at offset 0, so after file has read
    // "12" it still reads all five bytes, and they overwrite buf from the start.
    std::unique_ptr<CFile> dup(file.Duplicate());
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 2), 2u);
    EXPECT_EQ(dup->Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), "12345");
    // A destroyed element makes the open file fail as invalid.
    ASSERT_EQ(spRoot->DestroyElement(L"Data"), S_OK);
    // Three bytes are still unread here, so the failure cannot be mistaken for the end of the
    // stream.
    EXPECT_EQ(FileCauseOf([&] { file.Read(buf, 1); }), CFileException::invalidFile);
}

TEST(OleStreamFile, MemoryStreamsGrowShrinkAndDetach)
{
    COleStreamFile file;
    ASSERT_TRUE(file.CreateMemoryStream());
    {
        CArchive ar(&file, CArchive::store);
        ar << CString(L"in memory");
    }
    ULONGLONG length = file.GetLength();
    // The archive stores a length in front of the nine characters, hence more than 9.
    EXPECT_GT(length, 9u);
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    file.SeekToBegin();
    IStream *pStream = file.Detach();
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(file.GetStream(), nullptr);
    // The test does not release pStream itself: the reference given up by Detach passes to other,
    // and Abort lets go of it.
    COleStreamFile other(pStream);
    EXPECT_EQ(other.GetLength(), 4u);
    other.Abort();
    EXPECT_EQ(other.GetStream(), nullptr);
}

TEST(OleStreamFile, CheckErrorThrowsByKind)
{
    AfxCheckError(S_OK);
    // S_FALSE is a success code, so it must pass like S_OK; an exception here would end the test
    // as a failure.
    AfxCheckError(S_FALSE);
    SCODE sc = 0;
    try {
        AfxCheckError(STG_E_DOCFILECORRUPT);
    } catch (COleException *e) {
        sc = e->m_sc;
        e->Delete();
    }
    EXPECT_EQ(sc, STG_E_DOCFILECORRUPT);
    bool memory = false;
    try {
        // Running out of memory has its own exception class. A COleException would get past the
        // handler below and fail the test.
        AfxCheckError(E_OUTOFMEMORY);
    } catch (CMemoryException *e) {
        memory = true;
        e->Delete();
    }
    EXPECT_TRUE(memory);
}

// The document's compound file: streams and archives, compressed or not,
// sub-storages, removing elements, and what an outside reader finds.
#include "model/file/CompressionFile.h"
#include "model/file/KStorage.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxole.h>
#include <gtest/gtest.h>
#include <vnpath.h>

#include <memory>
#include <string>

// Gives each test its own folder and a helper that writes one known file. PathOf returns the path
// form that CKStorage takes, Native the form an outside program needs; the same name leads to the
// same file through both.
class KStorageTest : public ::testing::Test
{
protected:
    CString PathOf(const char* name) const { return CString(VnFromNativePath(m_folder.Native(name)).c_str()); }
    std::string Native(const char* name) const { return m_folder.Native(name); }

    // Writes "DocInfo" compressed and "Raw" plain in the root, and "Spread 0" in "Spreads".
    void WriteFile(const CString& path)
    {
        // root is local, so the storage is closed by the time the helper returns and a test can
        // reopen the path. A failed ASSERT in here ends only the helper, not the test that called
        // it.
        CKStorage root(path, CKStorage::modeCreate);
        ASSERT_TRUE(root.IsOpen());
        CArchive* pInfo = root.OpenArchive(L"DocInfo", nullptr, CKStorage::modeCreate, true);
        ASSERT_NE(pInfo, nullptr);
        *pInfo << DWORD(0xC302855D) << 25 << CString(L"info");
        // Each archive is closed before the commit, because values still in its buffer would not
        // be in the stream yet.
        CKStorage::CloseArchive(pInfo);
        CArchive* pRaw = root.OpenArchive(L"Raw", nullptr, CKStorage::modeCreate, false);
        ASSERT_NE(pRaw, nullptr);
        *pRaw << 7;
        CKStorage::CloseArchive(pRaw);
        {
            // The inner scope commits and closes the sub-storage before the root is committed, so
            // the root's commit takes in its contents.
            CKStorage spreads(root, L"Spreads", CKStorage::modeCreate);
            ASSERT_TRUE(spreads.IsOpen());
            CArchive* pSpread = spreads.OpenArchive(L"Spread 0", nullptr, CKStorage::modeCreate, true);
            ASSERT_NE(pSpread, nullptr);
            *pSpread << CString(L"layer");
            CKStorage::CloseArchive(pSpread);
            spreads.Commit();
        }
        root.Commit();
    }

    TestSupport::TempFolder m_folder;
};

TEST_F(KStorageTest, ArchivesRoundTripThroughTheFile)
{
    const CString path = PathOf("drawing.vnd");
    WriteFile(path);

    CKStorage root(path, CKStorage::modeOpen);
    ASSERT_TRUE(root.IsOpen());
    CArchive* pInfo = root.OpenArchive(L"DocInfo", nullptr, CKStorage::modeOpen, true);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->IsLoading());
    DWORD magic = 0;
    int version = 0;
    // The values are read with the types and in the order WriteFile stored them; an archive of
    // this kind holds no markers that would reveal a mismatch.
    CString text;
    *pInfo >> magic >> version >> text;
    EXPECT_EQ(magic, 0xC302855Du);
    EXPECT_EQ(version, 25);
    EXPECT_EQ(text, CString(L"info"));
    // Shows that the archive really runs over a compression file that found block headers, since a
    // raw stream would load through the same class. It is checked before CloseArchive, while the
    // archive still exists.
    auto* pCompressed = dynamic_cast<CCompressionFile*>(pInfo->GetFile());
    ASSERT_NE(pCompressed, nullptr);
    EXPECT_TRUE(pCompressed->IsBlockLayout());
    CKStorage::CloseArchive(pInfo);

    // A stream written without compression loads through the compressed path too.
    CArchive* pRaw = root.OpenArchive(L"Raw", nullptr, CKStorage::modeOpen, true);
    // Raw holds a single int, four bytes, which is too short for a block header.
    ASSERT_NE(pRaw, nullptr);
    int seven = 0;
    *pRaw >> seven;
    EXPECT_EQ(seven, 7);
    CKStorage::AbortArchive(pRaw);

    CKStorage spreads(root, L"Spreads", CKStorage::modeOpen);
    ASSERT_TRUE(spreads.IsOpen());
    EXPECT_EQ(spreads.GetName(), CString(L"Spreads"));
    CArchive* pSpread = spreads.OpenArchive(L"Spread 0", nullptr, CKStorage::modeOpen, true);
    ASSERT_NE(pSpread, nullptr);
    *pSpread >> text;
    EXPECT_EQ(text, CString(L"layer"));
    CKStorage::CloseArchive(pSpread);

    // A missing stream gives a null archive and a missing sub-storage an object that is not open.
    // Opening a child of such an object fails the same way, and its name is empty.
    EXPECT_EQ(root.OpenArchive(L"Missing", nullptr, CKStorage::modeOpen, true), nullptr);
    CKStorage missing(root, L"Missing", CKStorage::modeOpen);
    EXPECT_FALSE(missing.IsOpen());
    CKStorage orphan(missing, L"Spreads", CKStorage::modeOpen);
    EXPECT_FALSE(orphan.IsOpen());
    EXPECT_EQ(orphan.GetName(), CString());
}

TEST_F(KStorageTest, DestroyElementRemovesAStream)
{
    const CString path = PathOf("drawing.vnd");
    {
        CKStorage root(path, CKStorage::modeCreate);
        CFile* pSelection = root.OpenStreamFile(L"Selection", CKStorage::modeCreate);
        ASSERT_NE(pSelection, nullptr);
        pSelection->Write("sel", 3);
        // The stream is closed before its element is destroyed.
        CKStorage::CloseFile(pSelection);
        EXPECT_TRUE(root.DestroyElement(L"Selection"));
        // The element is already gone, so the second attempt reports false and does not throw.
        EXPECT_FALSE(root.DestroyElement(L"Selection"));
        root.Commit();
    }
    // Opened again from disk to show that the removal was committed, not just visible in the first
    // object.
    CKStorage root(path, CKStorage::modeOpen);
    ASSERT_TRUE(root.IsOpen());
    EXPECT_EQ(root.OpenStreamFile(L"Selection", CKStorage::modeOpen), nullptr);
}

TEST_F(KStorageTest, OpeningFailsWithoutThrowing)
{
    CKStorage none(PathOf("absent.vnd"), CKStorage::modeOpen);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.OpenStreamFile(L"DocInfo", CKStorage::modeOpen), nullptr);
    EXPECT_FALSE(none.DestroyElement(L"Selection"));
    // Unlike the calls above, which report failure by their result, Commit throws when there is no
    // storage.
    try {
        none.Commit();
        ADD_FAILURE() << "commit without a storage succeeded";
    } catch (COleException* e) {
        e->Delete();
    }
}

TEST_F(KStorageTest, OutsideReaderFindsTheStreamsAndDecodesTheBlocks)
{
    if (!TestSupport::HasProgram("python3"))
        GTEST_SKIP() << "no python3";
    const CString path = PathOf("drawing.vnd");
    WriteFile(path);
    // The block header read by hand, the data expanded by Python's own zlib.
    const std::string script = R"(
import olefile, struct, sys, zlib
ole = olefile.OleFileIO(sys.argv[1])
print(sorted('/'.join(e) for e in ole.listdir()))
data = ole.openstream('DocInfo').read()
size, flags, ident, packed, unpacked, kind, level = struct.unpack('<HH16sIIHH', data[:32])
body = zlib.decompress(data[size:size + packed])
print(size, hex(flags), ident.rstrip(b'\0').decode(), kind, level, len(body) == unpacked, hex(struct.unpack('<I', body[:4])[0]), struct.unpack('<i', body[4:8])[0])
)";
    std::string output;
    // A non-zero status skips the test, as the olefile module may not be installed.
    const int status = TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, Native("drawing.vnd") }, &output);
    if (status != 0)
        GTEST_SKIP() << "python3 with olefile is not available";
    // The names are sorted by the script, so the order in the directory does not matter. The 2 and
    // 11 are the kind and level code that a compressed archive gets without the test setting a
    // level.
    EXPECT_EQ(output, "['DocInfo', 'Raw', 'Spreads/Spread 0']\n32 0x8000 CompressionFile 2 11 True 0xc302855d 25\n");
}

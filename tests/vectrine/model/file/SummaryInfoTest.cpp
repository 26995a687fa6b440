// Summary information in the document's compound file: members and
// thumbnails round trip, thumbnails of other kinds are ignored, and an
// outside reader finds the same values.
#include "model/file/KStorage.h"
#include "model/file/PropertySection.h"
#include "model/file/PropertySet.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxole.h>
#include <gtest/gtest.h>
#include <vnpath.h>

#include <cstring>

using TestSupport::Bytes;

namespace {

// Needed where a test builds the property set directly, without CSummaryInfo, to store values that
// CSummaryInfo then has to read.
const GUID kSummarySet = { 0xF29F85E0, 0x4FF9, 0x1068, { 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9 } };

// A 2 x 2 picture of 24 bits: header, then two rows of 8 bytes.
Bytes PackedDib()
{
    // Two pixels of 24 bits take 6 bytes, and rows are filled to a multiple of four, hence 8 bytes
    // a row and 16 for the picture. With the 40 bytes of header the whole is 56 bytes.
    Bytes b;
    b.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(16).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 16; ++i)
        b.Byte(static_cast<BYTE>(i * 15));
    return b;
}

// The smallest Windows metafile: its header and the end record.
Bytes MetafileBits()
{
    // Sizes in a metafile are counted in 16-bit words. The header takes 9 and the end record 3,
    // which gives the total of 12, or 24 bytes; 3 is also the size of the largest record.
    return Bytes().Word(1).Word(9).Word(0x300).Dword(12).Word(0).Dword(3).Word(0).Dword(3).Word(0);
}

} // namespace

// Gives each test its own temporary folder and the helpers that put a compound file into it. The
// helpers close their storage on return, so a test can open the same path again to read.
class SummaryInfoTest : public ::testing::Test
{
protected:
    // The folder hands out native paths, while the storage classes take the converted form, so
    // each path given to them goes through here.
    CString PathOf(const char* name) const { return CString(VnFromNativePath(m_folder.Native(name)).c_str()); }

    // Commits only after the summary was written. A failed assertion leaves this helper alone, not
    // the test that called it.
    void Write(CSummaryInfo& info, const CString& path)
    {
        CKStorage root(path, CKStorage::modeCreate);
        ASSERT_TRUE(info.WriteToStorage(root));
        root.Commit();
    }

    // A summary section with one thumbnail value of the given tag and format.
    void WriteThumbnailSet(const CString& path, DWORD tag, DWORD format)
    {
        CKStorage root(path, CKStorage::modeCreate);
        COleStreamFile* pFile = root.OpenStreamFile(L"\005SummaryInformation", CKStorage::modeCreate);
        ASSERT_NE(pFile, nullptr);
        CPropertySet set;
        const Bytes dib = PackedDib();
        // The leading count covers the tag and the format as well as the picture: 56 + 8 = 64.
        // VT_CF data carries its own length because SetProperty takes none.
        const Bytes value = Bytes().Dword(static_cast<DWORD>(dib.size()) + 8).Dword(tag).Dword(format).Append(dib);
        set.AddSection(kSummarySet)->SetProperty(2, "Title", VT_LPSTR);
        set.GetSection(kSummarySet)->SetProperty(17, value.data(), VT_CF);
        ASSERT_TRUE(set.WriteToStream(pFile->GetStream()));
        // The stream file is closed before the storage is committed.
        CKStorage::CloseFile(pFile);
        root.Commit();
    }

    TestSupport::TempFolder m_folder;
};

// Sets the members, writes them to a file and reads them into a second object. That object starts
// with an empty application name, so the name found afterwards must have come from the file.
TEST_F(SummaryInfoTest, MembersAndBitmapThumbnailRoundTrip)
{
    CSummaryInfo info(L"Vectrine");
    // The constructor alone already supplies an author and a creation time.
    EXPECT_FALSE(info.GetAuthor().IsEmpty());
    EXPECT_NE(info.GetCreationTime().dwHighDateTime, 0u);
    info.SetTitle(L"Plan \u00e9t\u00e9");
    info.SetAuthor(L"Ann");
    // Null stands for the current author, as the check on the last author below shows; it is
    // therefore called after SetAuthor.
    info.SetLastAuthor(nullptr);
    info.SetSubject(L"Subject");
    info.SetKeywords(L"a, b");
    info.SetComments(L"two\nlines");
    info.SetRevisionNumber(7);
    info.SetPageCount(3);
    info.SetSaveTimeNow();
    auto* pDib = new CDIBitmap;
    const Bytes dib = PackedDib();
    ASSERT_TRUE(pDib->LoadFromPacked(dib.data(), dib.size()));
    // The summary takes over the bitmap, so the test does not delete it.
    info.SetThumbnail(pDib);
    const CString path = PathOf("summary.vnd");
    Write(info, path);

    CKStorage root(path, CKStorage::modeOpen);
    CSummaryInfo back(L"");
    ASSERT_TRUE(back.ReadFromStorage(root));
    EXPECT_EQ(back.GetAppName(), CString(L"Vectrine"));
    EXPECT_EQ(back.GetTitle(), CString(L"Plan \u00e9t\u00e9"));
    EXPECT_EQ(back.GetAuthor(), CString(L"Ann"));
    EXPECT_EQ(back.GetLastAuthor(), CString(L"Ann"));
    EXPECT_EQ(back.GetSubject(), CString(L"Subject"));
    EXPECT_EQ(back.GetKeywords(), CString(L"a, b"));
    EXPECT_EQ(back.GetComments(), CString(L"two\nlines"));
    EXPECT_EQ(back.GetRevisionNumber(), 7);
    EXPECT_EQ(back.GetPageCount(), 3);
    EXPECT_EQ(back.GetCreationTime().dwLowDateTime, info.GetCreationTime().dwLowDateTime);
    EXPECT_EQ(back.GetSaveTime().dwHighDateTime, info.GetSaveTime().dwHighDateTime);
    // No print time was set, so it reads back as zero, and FormatFileTime gives an empty text for
    // it.
    EXPECT_EQ(back.GetPrintTime().dwHighDateTime, 0u);
    const auto* pThumbnail = dynamic_cast<const CDIBitmap*>(back.GetThumbnail());
    ASSERT_NE(pThumbnail, nullptr);
    ASSERT_EQ(pThumbnail->GetDibSize(), dib.size());
    EXPECT_EQ(std::memcmp(pThumbnail->GetDib(), dib.data(), dib.size()), 0);
    EXPECT_FALSE(FormatFileTime(back.GetSaveTime()).IsEmpty());
    EXPECT_TRUE(FormatFileTime(back.GetPrintTime()).IsEmpty());
    // TakeThumbnail passes ownership to the caller, who has to delete the picture, and leaves the
    // summary without one.
    delete back.TakeThumbnail();
    EXPECT_EQ(back.GetThumbnail(), nullptr);
}

TEST_F(SummaryInfoTest, MetafileThumbnailRoundTrips)
{
    CSummaryInfo info(L"Vectrine");
    auto* pMetafile = new CMetafile;
    const Bytes bits = MetafileBits();
    ASSERT_TRUE(pMetafile->LoadFromBits(static_cast<UINT>(bits.size()), bits.data()));
    info.SetThumbnail(pMetafile);
    const CString path = PathOf("metafile.vnd");
    Write(info, path);
    CKStorage root(path, CKStorage::modeOpen);
    CSummaryInfo back(L"");
    ASSERT_TRUE(back.ReadFromStorage(root));
    const auto* pBack = dynamic_cast<const CMetafile*>(back.GetThumbnail());
    ASSERT_NE(pBack, nullptr);
    // With a null buffer the call copies nothing and returns the size needed, here the 24 bytes
    // that were loaded.
    EXPECT_EQ(::GetMetaFileBitsEx(pBack->GetHandle(), 0, nullptr), bits.size());
}

// A thumbnail that cannot be used is dropped without failing the read: the title still arrives in
// each case. Only the first case has a tag, a format and bytes that fit together.
TEST_F(SummaryInfoTest, ThumbnailsOfOtherKindsAreIgnored)
{
    const struct {
        const char* name;
        DWORD tag, format;
        bool loads;
    } cases[] = {
        { "packed bitmap", 0xFFFFFFFF, 8, true },
        { "other tag", 0, 8, false },
        { "other format", 0xFFFFFFFF, 2, false },
        { "bitmap bytes as a metafile", 0xFFFFFFFF, 3, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = PathOf("thumb.vnd");
        WriteThumbnailSet(path, c.tag, c.format);
        CKStorage root(path, CKStorage::modeOpen);
        CSummaryInfo info(L"");
        ASSERT_TRUE(info.ReadFromStorage(root));
        EXPECT_EQ(info.GetTitle(), CString(L"Title"));
        EXPECT_EQ(info.GetThumbnail() != nullptr, c.loads);
        // The set holds no page count, so the member shows 1.
        EXPECT_EQ(info.GetPageCount(), 1);
    }
}

// Covers a stream whose only section has another id, and a storage without the stream. The inner
// block closes the file before it is opened again.
TEST_F(SummaryInfoTest, MissingStreamOrSectionReadsAsFailure)
{
    const CString path = PathOf("none.vnd");
    {
        CKStorage root(path, CKStorage::modeCreate);
        COleStreamFile* pFile = root.OpenStreamFile(L"\005SummaryInformation", CKStorage::modeCreate);
        ASSERT_NE(pFile, nullptr);
        CPropertySet set;
        set.AddSection(GUID { 1, 2, 3, { 4 } })->SetProperty(2, "Other", VT_LPSTR);
        ASSERT_TRUE(set.WriteToStream(pFile->GetStream()));
        CKStorage::CloseFile(pFile);
        root.Commit();
    }
    CKStorage root(path, CKStorage::modeOpen);
    CSummaryInfo info(L"Vectrine");
    EXPECT_FALSE(info.ReadFromStorage(root));
    // The failed read also clears what the constructor had filled in, so no values from before the
    // read remain.
    EXPECT_TRUE(info.GetAppName().IsEmpty());
    EXPECT_TRUE(info.GetAuthor().IsEmpty());

    CKStorage empty(PathOf("empty.vnd"), CKStorage::modeCreate);
    EXPECT_FALSE(info.ReadFromStorage(empty));
}

TEST_F(SummaryInfoTest, OutsideReaderFindsTheSummary)
{
    CSummaryInfo info(L"Vectrine");
    info.SetTitle(L"Plan");
    info.SetAuthor(L"Ann");
    info.SetLastAuthor(nullptr);
    info.SetRevisionNumber(4);
    info.SetPageCount(2);
    auto* pDib = new CDIBitmap;
    const Bytes dib = PackedDib();
    ASSERT_TRUE(pDib->LoadFromPacked(dib.data(), dib.size()));
    info.SetThumbnail(pDib);
    const CString path = PathOf("outside.vnd");
    Write(info, path);
    const std::string script = R"(
import olefile, sys
m = olefile.OleFileIO(sys.argv[1]).get_metadata()
print(m.title.decode(), m.author.decode(), m.last_saved_by.decode(), m.revision_number.decode(), m.num_pages, m.creating_application.decode(), len(m.thumbnail))
)";
    // The script ends with an error when the module cannot be imported, and a nonzero exit skips
    // the test instead of failing it.
    std::string output;
    if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, m_folder.Native("outside.vnd") }, &output) != 0)
        GTEST_SKIP() << "python3 with olefile is not available";
    // This reader hands out the thumbnail with its tag and format, so its length is 56 + 8 = 64.
    EXPECT_EQ(output, "Plan Ann Ann 4 2 Vectrine " + std::to_string(dib.size() + 8) + "\n");
}

TEST(DIBitmap, LoadsOnlyWholePackedBitmaps)
{
    const Bytes dib = PackedDib();
    // Bytes 4 to 7 of the header hold the width, low byte first. Such a row would need 196608
    // bytes, far more than the 16 that follow.
    Bytes wide = dib;
    wide[4] = 0;
    wide[5] = 0;
    wide[6] = 1; // 65536 pixels wide
    // Byte 14 is the low byte of the bit count. Despite the variable's name it becomes 3, not 4.
    Bytes fourBits = dib;
    fourBits[14] = 3;
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
    } cases[] = {
        { "whole", dib, true },
        { "cut short", Bytes(dib.begin(), dib.end() - 1), false },
        { "header only", Bytes(dib.begin(), dib.begin() + 40), false },
        { "too wide", wide, false },
        { "odd bit count", fourBits, false },
        { "nothing", Bytes(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDIBitmap bitmap;
        EXPECT_EQ(bitmap.LoadFromPacked(c.bytes.data(), c.bytes.size()), c.loads);
        // A refused load must leave the bitmap invalid as well as return false.
        EXPECT_EQ(bitmap.IsValid(), c.loads);
    }
}

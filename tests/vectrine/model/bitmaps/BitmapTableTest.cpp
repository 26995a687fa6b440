// The older bitmap table: references counted by name, slots kept when an
// entry goes, pictures loaded from the path the name gives, and the archive
// forms of the table and of a reference.
#include "Vectrine/DocFileRes.h"
#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/BitmapTableEntry.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/bitmaps/RefBitmap.h"
#include "model/file/LoadReport.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The references under test work on the singleton table, so it is emptied before and after each
// test. RemoveAll clears entries but keeps their slots, so a test must not expect a size of 0
// here.
class BitmapTableTest : public ::testing::Test
{
protected:
    void SetUp() override { CBitmapTable::Instance().RemoveAll(); }
    void TearDown() override { CBitmapTable::Instance().RemoveAll(); }
    CBitmapTable& table { CBitmapTable::Instance() };

    // Gives 0 for a name the table lacks, so a released entry and an entry without references look
    // the same. Tests that need the difference call Find.
    LONG CountOf(LPCTSTR name) const
    {
        const int index = table.Find(name);
        return index < 0 ? 0 : table.GetEntry(index)->m_count;
    }
};

TEST_F(BitmapTableTest, ReferencesCountByNameAndEmptiedSlotsStay)
{
    // Held by pointer so that each reference can be dropped at a chosen point: the count goes from
    // 2 to 1, and the last release removes the entry.
    auto a = std::make_unique<CRefBitmap>(_T("stone.png"));
    auto b = std::make_unique<CRefBitmap>(_T("stone.png"));
    EXPECT_EQ(CountOf(_T("stone.png")), 2);
    const int index = table.Find(_T("stone.png"));
    const int size = table.GetSize();
    a.reset();
    EXPECT_EQ(CountOf(_T("stone.png")), 1);
    b.reset();
    EXPECT_EQ(table.Find(_T("stone.png")), -1);
    // The slot is emptied but not closed up, so the indices of other entries do not shift.
    EXPECT_EQ(table.GetSize(), size);
    EXPECT_EQ(table.GetEntry(index), nullptr);

    // The placeholder of the empty name is never released.
    CRefBitmap empty;
    table.Release(_T(""));
    EXPECT_GE(table.Find(_T("")), 0);
    // A name without an entry is a caller's error.
    EXPECT_THROW(
        {
            try {
                table.Release(_T("never added"));
            } catch (CException* e) {
                // MFC throws its exceptions by pointer, and whoever catches one must Delete it.
                // Throwing a standard exception instead gives EXPECT_THROW a type to match.
                e->Delete();
                throw std::runtime_error("invalid argument");
            }
        },
        std::runtime_error);
}

TEST_F(BitmapTableTest, PicturesLoadFromTheirPathOrDropTheName)
{
    TestSupport::TempFolder folder;
    LockedLTB picture;
    ASSERT_TRUE(picture.Create(6, 4, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(10, 20, 30)));
    const std::string path = folder.Native("tile.png");
    ASSERT_EQ(ImgSaveFile(CStringW(path.c_str()), &picture.GetHandle(), IMG_FILE_PNG, 32, 0), IMG_SUCCESS);

    CRefBitmap good(CString(path.c_str()));
    EXPECT_TRUE(good.Load());
    Kernel::CBaseBitmap* loaded = good.GetBitmap();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 6);
    EXPECT_EQ(loaded->Height(), 4);

    CRefBitmap missing(_T("/no/such/picture.png"));
    // Load reports success although the file is missing. The failure shows in the reference, whose
    // name becomes empty, and in the table, which drops the entry.
    EXPECT_TRUE(missing.Load());
    EXPECT_TRUE(missing.GetName().IsEmpty());
    EXPECT_EQ(table.Find(_T("/no/such/picture.png")), -1);
    // An unknown name falls back to the first slot, here one of the empty
    // slots the table keeps after RemoveAll.
    EXPECT_EQ(table.GetEntry(0), nullptr);
    EXPECT_EQ(missing.GetBitmap(), nullptr);

    good.Unload();
    // Unload lets go of the picture only. The entry is still found by name, with a null bitmap.
    EXPECT_EQ(table.GetEntry(table.Find(CString(path.c_str())))->GetBitmap(), nullptr);
}

TEST_F(BitmapTableTest, NamesThatAreNoPictureFileGiveTheDefaultAndALoadReportLine)
{
    TestSupport::TempFolder folder;
    const std::string fifo = folder.Native("pipe.png");
    // Opening a FIFO for reading blocks until a writer comes, so a loader that opened it without
    // looking at the file type would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = folder.Native("words.png");
    std::ofstream(text) << "not a picture";
    const std::string huge = folder.Native("huge.png");
    std::ofstream(huge).close();
    // One byte over 1 GiB. truncate extends the file without writing data, so it takes hardly any
    // disk space.
    ASSERT_EQ(::truncate(huge.c_str(), (1ll << 30) + 1), 0);
    for (const std::string& name : { folder.Native(""), fifo, text, huge }) {
        CLoadReport report;
        // Collects into the report made for this name, so each name must produce exactly one line
        // of its own.
        CLoadReport::CCollect collect(report);
        CRefBitmap reference(CString(name.c_str()));
        EXPECT_TRUE(reference.Load()) << name;
        EXPECT_TRUE(reference.GetName().IsEmpty()) << name;
        EXPECT_EQ(reference.GetBitmap(), nullptr) << name;  // the default: the empty first slot
        EXPECT_EQ(report.GetEntries(), std::vector<UINT> { IDS_LOAD_FILL_PICTURE }) << name;
    }
}

TEST_F(BitmapTableTest, AnEmptyTableHasNoBitmapToGive)
{
    table.RemoveAll();
    // A table made here has no slots at all, unlike the singleton, which keeps emptied ones.
    // Without a first slot there is nothing to fall back to, and GetBitmap throws.
    CBitmapTable fresh;
    bool thrown = false;
    try {
        fresh.GetBitmap(_T("x"));
    } catch (CException* e) {
        e->Delete();
        thrown = true;
    }
    EXPECT_TRUE(thrown);
}

TEST_F(BitmapTableTest, AssigningAndStoringKeepNamesAndPictures)
{
    // The references enter both names in the table, so SetBitmap finds an entry "two" whose count
    // is 1.
    CRefBitmap a(_T("one")), b(_T("two"));
    auto* bitmap = new LockedLTB;
    bitmap->AddRef();
    ASSERT_TRUE(bitmap->Create(3, 2, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(1, 2, 3)));
    ASSERT_TRUE(table.SetBitmap(_T("two"), bitmap));

    CBitmapTable copy;
    copy.Assign(table);
    ASSERT_EQ(copy.GetSize(), table.GetSize());
    const CBitmapTableEntry* shared = copy.GetEntry(copy.Find(_T("two")));
    // Assign shares the bitmap object, as the equal pointers show. The count starts at 0 because
    // no reference points into the copy.
    EXPECT_EQ(shared->GetBitmap(), bitmap);
    EXPECT_EQ(shared->m_count, 0);

    const TestSupport::Bytes bytes = TestSupport::StoreArchive(table);
    CBitmapTable back;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    const int index = back.Find(_T("two"));
    ASSERT_GE(index, 0);
    // The archive form, unlike Assign, keeps the count: the 1 comes from reference b. The picture
    // travels too and is 3 wide again.
    EXPECT_EQ(back.GetEntry(index)->m_count, 1);
    ASSERT_NE(back.GetEntry(index)->GetBitmap(), nullptr);
    EXPECT_EQ(back.GetEntry(index)->GetBitmap()->Width(), 3);

    // A reference's own form is its name, and reading it takes a count.
    const TestSupport::Bytes name = TestSupport::StoreArchive(a);
    CRefBitmap readBack;
    TestSupport::LoadArchive(name, [&](CArchive& ar) { readBack.Serialize(ar); });
    EXPECT_EQ(readBack.GetName(), CString(_T("one")));
    // One count belongs to a, the other to readBack, which took its own while loading.
    EXPECT_EQ(CountOf(_T("one")), 2);
}

} // namespace

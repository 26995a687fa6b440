/*
 * Checks how the bitmaps that a document uses are gathered, written to an archive and read back. A
 * visitor walks the document, or is fed by hand, and its list goes through Store and Load as plain
 * bytes. Loading also fills the bitmap table, a single instance shared by the whole process,
 * through which a fill later finds its picture by name. For that reason the fixture empties the
 * table before and after each test. The last test feeds damaged bytes and expects neither the
 * visitor nor the table to keep anything.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/animation/SerializeUsedBitmapsVisitor.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"

#include <memory>
#include <vector>

using namespace ObjectsTest;

namespace {

// A named 4 x 4 picture of one colour, held by the caller.
Kernel::CPtr<CSharedBitmap> MakeShared(const wchar_t* name, COLORREF colour)
{
    // COLORREF keeps red in its lowest byte, while the pixels want alpha, red, green, blue from
    // the top down, so the channels are moved one by one. RGB(200, 0, 0) becomes 0xFFC80000,
    // repeated for all 16 pixels.
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap(4, 4, 24);
    std::vector<DWORD> pixels(16, 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    bitmap->SetARGB(4, 4, pixels.data(), false);
    return new CSharedBitmap(name, bitmap.Get());
}

std::vector<BYTE> Store(CSerializeUsedBitmapsVisitor& visitor)
{
    CMemFile memory;
    {
        // The inner scope ends the archive before the file is detached, so its buffer has been
        // flushed and it no longer points at the file.
        CArchive ar(&memory, CArchive::store);
        visitor.Serialize(ar);
        ar.Close();
    }
    // The length has to be taken first, because Detach resets the file to empty. Detach also hands
    // the block to the caller, hence the free after the copy.
    const auto length = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();
    std::vector<BYTE> bytes(data, data + length);
    std::free(data);
    return bytes;
}

bool Load(CSerializeUsedBitmapsVisitor& visitor, const std::vector<BYTE>& bytes)
{
    // The file works directly on the caller's bytes without copying them. The cast does no harm
    // because the archive only loads.
    CMemFile memory(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&memory, CArchive::load);
        visitor.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, so the handler has to delete them. Other kinds of
        // exception are not caught and would fail the test.
        e->Delete();
        return false;
    }
}

class UsedBitmapsTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        CBitmapTableVn::Instance().RemoveAll();
        m_doc = std::make_unique<CVectrineDoc>();
        m_doc->InsertSpread(0, new CSpread);
    }

    void TearDown() override
    {
        // Teardown mirrors SetUp: the document goes first, then the table, then the base fixture.
        m_doc.reset();
        CBitmapTableVn::Instance().RemoveAll();
        CoreTest::TearDown();
    }

    CLayer& Layer() { return *m_doc->GetSpread(0)->GetLayer(0); }

    std::unique_ptr<CVectrineDoc> m_doc;
};

TEST_F(UsedBitmapsTest, EachBitmapInUseIsCollectedOnce)
{
    Kernel::CPtr<CSharedBitmap> brick = MakeShared(L"{brick}", RGB(200, 0, 0));
    Kernel::CPtr<CSharedBitmap> mask = MakeShared(L"{mask}", RGB(90, 90, 90));
    Kernel::CPtr<CSharedBitmap> paper = MakeShared(L"{paper}", RGB(250, 240, 200));
    // The returned holder is dropped at once and no object refers to this picture, so it must not
    // show up in the counts below.
    MakeShared(L"{unused}", RGB(0, 0, 0));

    Kernel::CPtr<CPolyCurveDo> a = MakeRect(CRect(0, 0, 10, 10)), b = MakeRect(CRect(20, 0, 30, 10));
    a->SetFill(CFillSharedBitmap(brick.Get()), false, true);
    b->SetFill(CFillSharedBitmap(brick.Get()), false, true);
    b->SetTransparency(CTransparencySharedBitmap(mask.Get(), false));
    // Rectangle b reaches the layer only inside the group, so finding its mask shows that the
    // visitor goes down into groups and looks at transparencies as well as fills.
    Kernel::CPtr<CGroupDo> group = MakeGroup({ b.Get() });
    Layer().Add(a.Get());
    Layer().Add(group.Get());

    CSerializeUsedBitmapsVisitor visitor;
    visitor.VisitDocument(m_doc.get());
    std::vector<CSharedBitmap*> found;
    for (const auto& bitmap : visitor.GetBitmaps())
        found.push_back(bitmap.Get());
    // Brick fills both rectangles but counts once; with the mask that makes two.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), brick.Get()), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), mask.Get()), found.end());

    // An empty layer with a paper texture adds its picture.
    auto* second = new CLayer(L"Paper");
    m_doc->GetSpread(0)->AddLayer(second);
    second->SetPaperTexture(new CTransparencySharedBitmap(paper.Get(), false), 1.0, true);
    // A new visitor starts with an empty list, so the three found here are paper, brick and mask
    // from this walk alone.
    CSerializeUsedBitmapsVisitor withPaper;
    withPaper.VisitDocument(m_doc.get());
    EXPECT_EQ(withPaper.GetBitmaps().size(), 3u);
    EXPECT_EQ(withPaper.GetBitmaps().front().Get(), paper.Get()) << "layers are visited last to first";
}

TEST_F(UsedBitmapsTest, StreamRegistersTheBitmapsUnlessTheirNameIsTaken)
{
    Kernel::CPtr<CSharedBitmap> brick = MakeShared(L"{brick}", RGB(200, 0, 0));
    Kernel::CPtr<CSharedBitmap> sky = MakeShared(L"{sky}", RGB(0, 0, 200));
    CSerializeUsedBitmapsVisitor writer;
    writer.AddBitmap(brick.Get());
    writer.AddBitmap(sky.Get());
    // Adding brick a second time must change nothing: the count in the stream stays 2.
    writer.AddBitmap(brick.Get());
    const std::vector<BYTE> bytes = Store(writer);
    // Two little-endian 32-bit values lead the stream: 10, which the loader insists on, and the
    // number of bitmaps.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 8), (std::vector<BYTE> { 10, 0, 0, 0, 2, 0, 0, 0 }));

    // The table already holds a picture named like the first.
    Kernel::CPtr<CSharedBitmap> other = MakeShared(L"{brick}", RGB(0, 200, 0));
    other->AddRef();
    CBitmapTableVn::Instance().Add(other.Get());

    CSerializeUsedBitmapsVisitor reader;
    ASSERT_TRUE(Load(reader, bytes));
    // The reader lists both bitmaps, even though the first one did not replace the table's entry
    // of the same name.
    ASSERT_EQ(reader.GetBitmaps().size(), 2u);
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    EXPECT_EQ(table.Find(L"{brick}"), other.Get());
    CSharedBitmap* loadedSky = table.Find(L"{sky}");
    ASSERT_NE(loadedSky, nullptr);
    // The loaded picture is a new object with equal pixels, not the one that was written.
    EXPECT_NE(loadedSky, sky.Get());
    EXPECT_TRUE(*loadedSky->GetBitmap() == *sky->GetBitmap());

    // A fill written with a name reads back as the table's bitmap of that name.
    CFillSharedBitmap fill(sky.Get());
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        fill.Serialize(ar);
        ar.Close();
    }
    // Loading starts at the file's current position, which is the end after the store.
    memory.SeekToBegin();
    CFillSharedBitmap loadedFill;
    {
        CArchive ar(&memory, CArchive::load);
        loadedFill.Serialize(ar);
        ar.Close();
    }
    // The fill was made from sky but comes back with loadedSky: only the name links the two, and
    // the table decides which object it means.
    EXPECT_EQ(loadedFill.GetSharedBitmap(), loadedSky);
}

TEST_F(UsedBitmapsTest, DamagedStreamsAreRefused)
{
    // The first case counts 0x0FFFFFFF records but holds none, and the second starts with 11
    // instead of 10. The third uses MFC's form for a new class: the 0xFFFF tag, schema 1, name
    // length 5 and the name.
    std::vector<std::vector<BYTE>> cases = {
        { 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F },
        { 11, 0, 0, 0, 0, 0, 0, 0 },
        // One record of a class that is no shared bitmap.
        { 10, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0, 5, 0, 'C', 'O', 't', 'h', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CSerializeUsedBitmapsVisitor reader;
        EXPECT_FALSE(Load(reader, cases[i]));
        EXPECT_TRUE(reader.GetBitmaps().empty());
        EXPECT_EQ(CBitmapTableVn::Instance().GetCount(), 0);
    }
}

} // namespace

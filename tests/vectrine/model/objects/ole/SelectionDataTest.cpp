// A selection offered as data: the program's selection formats (the
// positional one carrying where the objects stood), a metafile picture, a
// DIB laid over white and one keeping alpha; pixel sizes rounded up; the
// server item without a selection offers every object of the first spread;
// the drop source leaves the cursor to the system when no view's tool has one.
#include "../../CoreTestSupport.h"
#include "../ObjectsTestSupport.h"

#include "app/VectrineSrvrItem.h"
#include "importexport/VectrineDataSource.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "view/VnOleDropSource.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <TestSupport/ArchiveBytes.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Gives each test a document of its own, whose sheet measures 4 by 2 inches at 72000 units to the
// inch. With no margins, object coordinates can be compared directly with what the data streams
// report.
class SelectionDataTest : public CoreTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, because the document model built below relies on the
        // environment it prepares.
        CoreTest::SetUp();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(4 * 72000, 2 * 72000));
        model.SetMargins(CRect(0, 0, 0, 0));
        doc.SetDocModel(model);
    }
    CVectrineDoc doc;
};

// Copies the data out and frees the handle, since GetGlobalData hands its ownership to the caller.
// A format that isn't offered gives an empty vector, so callers check the size before they look at
// a header.
std::vector<BYTE> BytesOf(COleDataObject& data, CLIPFORMAT format)
{
    std::vector<BYTE> bytes;
    HGLOBAL h = data.GetGlobalData(format);
    if (h == nullptr)
        return bytes;
    const auto* p = static_cast<const BYTE*>(::GlobalLock(h));
    bytes.assign(p, p + ::GlobalSize(h));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
    return bytes;
}

// Reads a selection stream into a selection of the document.
void ReadSelection(const std::vector<BYTE>& bytes, CSelection& into, CSelectionInfo* pInfo)
{
    // CMemFile takes a non-const pointer, hence the cast. It reads straight from the vector's
    // memory without copying it, and the archive is only ever loading, so the bytes stay
    // unchanged.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    // The document has to be in the archive before anything is read, so that objects being loaded
    // can find the one they will belong to.
    ar.m_pDocument = into.GetDocument();
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    // The maps are opened for this archive before the first object is read and closed after the
    // last, so the selection and the info behind it share one session.
    maps.OpenArchive(ar);
    into.Serialize(ar);
    // The positional format carries the info directly behind the selection in the same stream. It
    // can only be read after the selection, and callers with a plain stream pass null.
    if (pInfo != nullptr)
        pInfo->Serialize(ar);
    maps.CloseArchive(ar);
    ar.Close();
}

// The vector must hold at least a whole header and must outlive the returned reference, which
// points into it.
const BITMAPINFOHEADER& HeaderOf(const std::vector<BYTE>& dib) { return *reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()); }

}  // namespace

TEST_F(SelectionDataTest, ASelectionIsOfferedInItsFormatsAndPictures)
{
    // A red inch square and a bare line, both an inch from the corner.
    CSpread* pSpread = doc.GetSpread(0);
    auto square = ObjectsTest::MakeRect(CRect(72000, 36000, 144000, 108000));
    auto line = ObjectsTest::MakeLine(CPoint(72000, 36000), CPoint(144000, 108000), 0);
    pSpread->AddObject(square.Get());
    pSpread->AddObject(line.Get());
    CSelection selection(&doc);
    // Only the square is selected, although the spread also holds the line. That is why the
    // streams below must give back one object and not two.
    selection.SetSingle(square.Get(), 0);

    CVectrineSrvrItem item(&selection, 0);
    CSize extent;
    ASSERT_TRUE(item.OnGetExtent(DVASPECT_CONTENT, extent));
    // The extent is in hundredths of a millimetre: 72000 units are one inch, or 25.4 mm, which
    // makes 2540.
    EXPECT_EQ(extent, CSize(2540, 2540));
    COleDataSource* pSource = item.OnGetClipboardData(FALSE, nullptr, nullptr);
    COleDataObject data;
    // FALSE leaves the reference count alone, and GetInterface adds no reference either. The data
    // object therefore only borrows the source, which has to stay alive until data.Release() at
    // the end.
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    const CLIPFORMAT plain = CVectrineDataSource::GetSelectionFormat();
    const CLIPFORMAT positional = CVectrineDataSource::GetPositionalSelectionFormat();
    const CLIPFORMAT transparent = CVectrineDataSource::GetTransparentDibFormat();
    for (CLIPFORMAT format : { plain, positional, transparent, static_cast<CLIPFORMAT>(CF_DIB), static_cast<CLIPFORMAT>(CF_METAFILEPICT) })
        EXPECT_TRUE(data.IsDataAvailable(format)) << format;
    // No text in the selection: no text formats.
    EXPECT_FALSE(data.IsDataAvailable(CF_UNICODETEXT));

    // An inch at 96 dots an inch; alpha kept, or laid over white.
    const std::vector<BYTE> alpha = BytesOf(data, transparent);
    ASSERT_GE(alpha.size(), sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(HeaderOf(alpha).biWidth, 96);
    EXPECT_EQ(HeaderOf(alpha).biHeight, 96);
    EXPECT_EQ(HeaderOf(alpha).biBitCount, 32);
    // A 32-bit DIB has no colour table, so the pixels follow the header at once: 96 * 96 * 4 =
    // 36864 bytes.
    ASSERT_EQ(alpha.size(), sizeof(BITMAPINFOHEADER) + 96u * 96u * 4u);
    // Row 48, column 48 lies 18624 bytes into the pixels, well inside the square whichever way the
    // rows run. The bytes of a pixel are blue, green, red and alpha, so index 3 is alpha and index
    // 2 is red.
    const BYTE* centre = alpha.data() + sizeof(BITMAPINFOHEADER) + (48 * 96 + 48) * 4;
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[2], 150);  // red
    EXPECT_LT(centre[1], 100);
    const std::vector<BYTE> dib = BytesOf(data, CF_DIB);
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    // At 24 bits there is no room for alpha, so this is the picture already laid over white.
    EXPECT_EQ(HeaderOf(dib).biBitCount, 24);
    EXPECT_EQ(HeaderOf(dib).biWidth, 96);

    // The metafile comes in a storage medium that the caller owns. ReleaseStgMedium frees both the
    // metafile and the memory block describing it.
    STGMEDIUM medium {};
    ASSERT_TRUE(data.GetData(CF_METAFILEPICT, &medium));
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
    ::ReleaseStgMedium(&medium);

    // The selection streams read back: one square; the positional one says where it stood.
    CVectrineDoc other;
    // Reading into a second document shows that the objects come from the stream and not from the
    // document they were copied from.
    CSelection read(&other);
    ReadSelection(BytesOf(data, plain), read, nullptr);
    ASSERT_EQ(read.GetCount(), 1);
    read.RecalcBounds();
    EXPECT_EQ(read.GetOutlineBounds(), CRect(72000, 36000, 144000, 108000));
    CSelection placed(&other);
    CSelectionInfo info;
    ReadSelection(BytesOf(data, positional), placed, &info);
    EXPECT_EQ(placed.GetCount(), 1);
    EXPECT_EQ(info.GetBounds(), CRect(72000, 36000, 144000, 108000));
    data.Release();
    // Drops the reference received from OnGetClipboardData, once nothing borrows the source any
    // more.
    pSource->InternalRelease();
}

TEST_F(SelectionDataTest, PixelSizesRoundUpAndTheWholeSpreadIsOfferedWithoutASelection)
{
    CSpread* pSpread = doc.GetSpread(0);
    pSpread->AddObject(ObjectsTest::MakeRect(CRect(0, 0, 72000, 72000)).Get());
    pSpread->AddObject(ObjectsTest::MakeRect(CRect(144000, 0, 216000, 72000)).Get());

    // At 96 dots an inch a pixel covers 750 units. A width of 100 is a fraction of a pixel and
    // becomes 1, 72001 is one unit over 96 pixels and becomes 97, and 751 becomes 2.
    struct Case { CRect rect; CSize pixels; };
    const Case cases[] = {
        { CRect(0, 0, 72000, 72000), CSize(96, 96) },
        { CRect(0, 0, 100, 72000), CSize(1, 96) },
        { CRect(0, 0, 72001, 751), CSize(97, 2) },
    };
    for (const Case& c : cases) {
        // The source gets a rectangle instead of a selection, so the bitmap's size follows from
        // the rectangle alone and not from the two squares on the spread.
        CVectrineDataSource source(&doc, 0, nullptr, c.rect);
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
        bitmap.Attach(source.RenderBitmap(0, 0, 96, true, true));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(CSize(bitmap->Width(), bitmap->Height()), c.pixels);
    }
    // An empty area renders nothing.
    CVectrineDataSource empty(&doc, 5, nullptr);
    EXPECT_EQ(empty.RenderBitmap(0, 0, 96, true, true), nullptr);

    // The embedded item offers every object of the first spread.
    CVectrineSrvrItem item(&doc);
    COleDataSource* pSource = item.OnGetClipboardData(FALSE, nullptr, nullptr);
    // The item was made from the document alone, yet after the request it has a selection, holding
    // both squares.
    ASSERT_NE(item.GetSelection(), nullptr);
    EXPECT_EQ(item.GetSelection()->GetCount(), 2);
    COleDataObject data;
    data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    CVectrineDoc other;
    CSelection read(&other);
    ReadSelection(BytesOf(data, CVectrineDataSource::GetSelectionFormat()), read, nullptr);
    EXPECT_EQ(read.GetCount(), 2);
    data.Release();
    pSource->InternalRelease();
}

TEST(VnOleDropSource, TheCursorIsTheSystemsWithoutAViewsTool)
{
    CVnOleDropSource source;
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), S_OK);
    // No real drag runs here, so the flag is set by hand. Before a drag has started the answer is
    // a plain S_OK; afterwards the system is told to show its own cursors.
    source.m_bDragStarted = TRUE;
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source.GetView(), nullptr);
}

TEST_F(SelectionDataTest, ClosingEmptiesTheClipboardOrLeavesTheDataRendered)
{
    doc.GetSpread(0)->AddObject(ObjectsTest::MakeRect(CRect(0, 0, 72000, 72000)).Get());
    // The preference is shared by the whole program, so its value is kept and put back after the
    // loop.
    const BOOL remembered = CPreferences::Files().IsClearClipboardOnExit();
    for (const int clear : { 1, 0 }) {
        SCOPED_TRACE(clear);
        CPreferences::Files().SetClearClipboardOnExit(clear);
        {
            // The item is gone before the clipboard is cleared, so the data on the clipboard has
            // to do without it. SetClipboard also gives up the caller's reference, which is why no
            // InternalRelease follows as in the other tests.
            CVectrineSrvrItem item(&doc);
            item.OnGetClipboardData(FALSE, nullptr, nullptr)->SetClipboard();
        }
        CVectrineDataSource::ClearClipboardOnExit();
        // Holds for both settings: whether emptied or rendered, the clipboard no longer refers to
        // a data source of this program.
        EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
        COleDataObject data;
        // Attaching works on an emptied clipboard too; only the formats tell the two cases apart.
        ASSERT_TRUE(data.AttachClipboard());
        // Kept: rendered now, readable once the program is gone.
        EXPECT_EQ(data.IsDataAvailable(CF_DIB) != FALSE, clear == 0);
        EXPECT_EQ(data.IsDataAvailable(CVectrineDataSource::GetSelectionFormat()) != FALSE, clear == 0);
    }
    CPreferences::Files().SetClearClipboardOnExit(remembered);
    ::OleSetClipboard(nullptr);
}

// The selection's rectangle travels as its schema and the four values; a
// record of a newer schema is refused.
TEST_F(SelectionDataTest, SelectionInfoKeepsItsRectangleAndRefusesANewerSchema)
{
    // A negative edge and the largest 32-bit value show that all four edges keep their sign and
    // full width.
    CSelectionInfo stored(CRect(-5, 7, 72000, 2147483647));
    const auto bytes = TestSupport::StoreArchive([&](CArchive& ar) { stored.Serialize(ar); });
    CSelectionInfo read;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetBounds(), stored.GetBounds());

    // Written by hand: schema 11 followed by four complete values. The data itself is long enough,
    // so the schema number is the only reason to refuse it.
    const auto newer = TestSupport::StoreArchive([&](CArchive& ar) {
        int schema = 11;
        QCFF::SerializeSchema(ar, schema);
        const LONG values[4] = { 1, 2, 3, 4 };
        ar.Write(values, sizeof(values));
    });
    CSelectionInfo refused;
    EXPECT_EQ(TestSupport::ArchiveCause([&] {
                  TestSupport::LoadArchive(newer, [&](CArchive& ar) { refused.Serialize(ar); });
              }),
              CArchiveException::badSchema);
    // The rectangle is still empty, not (1, 2, 3, 4): the schema is checked before any value is
    // taken over.
    EXPECT_EQ(refused.GetBounds(), CRect(0, 0, 0, 0));
}

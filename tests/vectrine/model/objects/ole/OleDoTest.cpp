// OLE objects on a page: a drawing embedded in another drawing shows its
// presentation, goes through the archive and is drawn again; scaling goes
// into the rectangle, rotation stays in the transform; mirrored rectangles;
// the marks of links and open objects; the server item's extent.
#include "../../CoreTestSupport.h"
#include "../ObjectsTestSupport.h"

#include "Vectrine/PicturesRes.h"
#include "app/VectrineApp.h"
#include "app/VectrineSrvrItem.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/VectrineCntrItem.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/FaultyStorage.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// An item whose state and kind the tests set, as running servers would.
class CTestItem : public CVectrineCntrItem
{
public:
    using CVectrineCntrItem::CVectrineCntrItem;
    // Writes the item's state and kind straight into its members without starting a server, so a
    // test can see how COleDo::GetMark and Render react to each combination.
    void Set(ItemState state, OLE_OBJTYPE type)
    {
        m_nItemState = state;
        m_nItemType = type;
    }
    // The object's own storage can no longer be copied, as on a full disk.
    void BreakStorage()
    {
        // The faulty storage wraps the item's present one, so it has to be built before
        // m_lpStorage is overwritten. Copying then reports STG_E_MEDIUMFULL.
        auto* pStorage = new TestSupport::CFaultyStorage(m_lpStorage);
        pStorage->m_copyError = STG_E_MEDIUMFULL;
        m_lpStorage = pStorage;
    }
};

// Outlives the single test, so a test clears it before it installs RecordMessage and counts what
// arrives.
std::vector<std::wstring> g_shown;

// Takes the place of the message box: it notes the text and answers IDOK at once, so nothing waits
// for a user. A null text is kept as an empty string, because a std::wstring cannot be built from
// a null pointer.
int RecordMessage(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_shown.emplace_back(text ? text : L"");
    return IDOK;
}

class OleDoTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A drawing of 2 x 1 inches with a red square at its left.
        m_server = std::make_unique<CVectrineDoc>();
        // At 72000 units to the inch this is a page of 144000 x 72000 units. Without margins the
        // square added below covers exactly its left half, which the pixel checks count on.
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(2 * 72000, 72000));
        model.SetMargins(CRect(0, 0, 0, 0));
        m_server->SetDocModel(model);
        CSpread* spread = m_server->GetSpread(0);
        // The square is placed from the page's own corner, so it does not matter where the spread
        // puts its page.
        const CRect page = spread->GetPageRect(0);
        spread->AddObject(ObjectsTest::MakeRect(CRect(page.left, page.top, page.left + 72000, page.top + 72000)).Get());
    }
    void TearDown() override
    {
        // The document goes before the base class takes down the environment it was made in.
        m_server.reset();
        CoreTest::TearDown();
    }

    // A new OLE object holding the server's drawing, placed in the rectangle.
    Kernel::CPtr<COleDo> Embed(COleDocument* pContainer, const CRect& rect)
    {
        // The new data source starts with one reference. GetInterface adds none and Attach with
        // FALSE does not take that one over, so InternalRelease at the end is what frees the
        // source. The data object lets go before that and is not left with a dead pointer.
        auto* pSource = new COleDataSource;
        m_server->GetEmbeddedItem()->GetClipboardData(pSource);
        COleDataObject data;
        data.Attach(static_cast<IDataObject*>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        // Being a CTestItem is what lets the tests cast the object's item back and call Set or
        // BreakStorage. The check is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        auto* pItem = new CTestItem(pContainer);
        EXPECT_TRUE(pItem->CreateFromData(&data));
        data.Release();
        pSource->InternalRelease();
        Kernel::CPtr<COleDo> object = new COleDo;
        object->SetItem(pItem);
        object->SetBounds(rect);
        return object;
    }

    std::unique_ptr<CVectrineDoc> m_server;
};

// A 160 x 80 pixel sheet of 160000 x 80000 units.
struct Sheet {
    // One pixel stands for 1000 units, so pixel (40, 40) shows the point (40000, 40000). The white
    // ground makes places that nothing was drawn on fail the test for red.
    Sheet()
    {
        const CRect layout(0, 0, 160000, 80000);
        target.Create(160, 80, &layout);
        target.Clear(RGB(255, 255, 255));
    }
    // The bitmap gives ARGB with red in bits 16 to 23, while a COLORREF has red in its lowest
    // byte, so the channels are taken apart and packed again.
    COLORREF At(int x, int y) const
    {
        const DWORD argb = target.GetPixel(x, y);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    QuarnGDI::CBitmapRC target;
};

// Accepts a range instead of pure red, so a scaled picture need not keep the exact colour. White
// fails through its green and blue of 255.
bool Reddish(COLORREF c)
{
    return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

}  // namespace

TEST_F(OleDoTest, TheServerItemGivesTheFirstSpreadInHimetric)
{
    CSize extent;
    auto* pItem = dynamic_cast<CVectrineSrvrItem*>(m_server->GetEmbeddedItem());
    ASSERT_NE(pItem, nullptr);
    ASSERT_TRUE(pItem->OnGetExtent(DVASPECT_CONTENT, extent));
    const CRect bounds = m_server->GetSpread(0)->GetBounds();
    // An inch is 2540 himetric units, so a width of 144000 gives 144000 * 2540 / 72000 = 5080. The
    // product is formed first in int, which holds for widths up to about 845000 units.
    EXPECT_EQ(extent, CSize(bounds.Width() * 2540 / 72000, bounds.Height() * 2540 / 72000));
    EXPECT_EQ(CVectrineSrvrItem::ToHimetric(72000), 2540);
    EXPECT_EQ(CVectrineSrvrItem::FromHimetric(1270), 36000);
}

TEST_F(OleDoTest, AnEmbeddedDrawingDrawsItsPresentationAndComesBackFromTheArchive)
{
    CVectrineDoc container;
    // The rectangle has the drawing's own 2:1 shape and fills the sheet, so the red square lands
    // on pixels 0 to 79 across. Pixel 40 must be red and pixel 120 must not.
    Kernel::CPtr<COleDo> object = Embed(&container, CRect(0, 0, 160000, 80000));
    ASSERT_NE(object->GetItem(), nullptr);
    EXPECT_FALSE(object->IsDegenerate());
    EXPECT_EQ(object->GetContextId(), 32964);
    EXPECT_EQ(object->GetMark(), COleDo::MarkNone);
    Sheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    object->Render(&stack);
    ASSERT_NE(object->GetPresentation(), nullptr);
    EXPECT_FALSE(object->GetPresentation()->empty());
    EXPECT_TRUE(Reddish(sheet.At(40, 40)));
    EXPECT_FALSE(Reddish(sheet.At(120, 40)));

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // Keeps the rendered sheet as a picture in the output folder. The result of Save is not
    // checked, so failing to write it does not fail the test.
    sheet.target.GetBitmap()->Save(CString((std::filesystem::path(VN_TEST_OUTPUT) / "embedded-drawing.png").c_str()));

    // The cast picks the archive's operator for CObject pointers, which writes the class along
    // with the object. That is how the load below can create the right type from a CBaseDo
    // pointer.
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(object.Get()); });
    CBaseDo* pLoaded = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ar >> pLoaded; });
    Kernel::CPtr<COleDo> loaded = dynamic_cast<COleDo*>(pLoaded);
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->GetItem(), nullptr);
    // The item must point back to the loaded object, not to the one that was stored and is still
    // alive here.
    EXPECT_EQ(loaded->GetItem()->GetDrawingObject(), loaded.Get());
    EXPECT_EQ(loaded->GetBoundsRect(0), object->GetBoundsRect(0));
    Sheet again;
    QuarnGDI::CRenderContextStack againStack(&again.target);
    loaded->Render(&againStack);
    EXPECT_TRUE(Reddish(again.At(40, 40)));
}

TEST_F(OleDoTest, ScaleGoesIntoTheRectangleAndRotationStaysInTheTransform)
{
    CVectrineDoc container;
    Kernel::CPtr<COleDo> object = Embed(&container, CRect(1000, 2000, 41000, 22000));
    CSize before;
    ASSERT_TRUE(object->GetItem()->GetExtent(&before));

    // This server does not ask to recompose: only the rectangle changes.
    object->Transform(Q2DLtGeneral(Q2DLtScale(2, 3)));
    // Each edge is scaled about the origin: 1000 and 41000 double to 2000 and 82000, while 2000
    // and 22000 triple to 6000 and 66000.
    EXPECT_EQ(object->GetRect(), CRect(2000, 6000, 82000, 66000));
    EXPECT_TRUE(object->GetOleTransform().IsIdentity());
    CSize after;
    ASSERT_TRUE(object->GetItem()->GetExtent(&after));
    EXPECT_EQ(after, before);

    // (42000, 36000) is the centre of the scaled rectangle. The rectangle must stay as it is,
    // since the turn is held in the transform alone.
    object->Transform(Q2DLtGeneral(CPoint(42000, 36000), Q2DLtRotate(3000)));
    EXPECT_EQ(object->GetRect(), CRect(2000, 6000, 82000, 66000));
    EXPECT_TRUE(object->GetOleTransform().IsRotateOrShear());

    // Given upside down and mirrored: a normalised rectangle and a mirror.
    Kernel::CPtr<COleDo> mirrored = new COleDo;
    // Left lies beyond right and top beyond bottom, so both axes are flipped and both diagonal
    // terms come out negative. The mirror maps the rectangle onto itself, which is why the bounds
    // equal the normalised rectangle.
    mirrored->SetRect(CRect(5000, 9000, 1000, 3000));
    EXPECT_EQ(mirrored->GetRect(), CRect(1000, 3000, 5000, 9000));
    EXPECT_LT(mirrored->GetOleTransform().GetM11(), 0);
    EXPECT_LT(mirrored->GetOleTransform().GetM22(), 0);
    EXPECT_EQ(mirrored->GetBoundsRect(0), CRect(1000, 3000, 5000, 9000));
    EXPECT_TRUE(mirrored->IsDegenerate());  // no item
    EXPECT_EQ(mirrored->GetTypeName(), CString(L"OLE Object"));
}

TEST_F(OleDoTest, LinksAndOpenObjectsAreMarked)
{
    CVectrineDoc container;
    struct Case {
        COleClientItem::ItemState state;
        OLE_OBJTYPE type;
        int mark;
        bool hatched;
    } cases[] = {
        { COleClientItem::loadedState, OT_EMBEDDED, COleDo::MarkNone, false },
        { COleClientItem::openState, OT_EMBEDDED, COleDo::MarkOpen, true },
        { COleClientItem::loadedState, OT_LINK, COleDo::MarkLink, false },
        { COleClientItem::openState, OT_LINK, COleDo::MarkOpenLink, true },
        { COleClientItem::activeUIState, OT_EMBEDDED, COleDo::MarkOpen, true },
    };
    // Each case embeds a new object, so no state carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        Kernel::CPtr<COleDo> object = Embed(&container, CRect(80000, 0, 160000, 80000));  // over the white half
        static_cast<CTestItem*>(object->GetItem())->Set(c.state, c.type);
        EXPECT_EQ(object->GetMark(), c.mark);
        Sheet sheet;
        QuarnGDI::CRenderContextStack stack(&sheet.target);
        object->Render(&stack);
        // The right half of the embedded drawing is white: hatching shows there.
        int dark = 0;
        // The object fills pixels 80 to 159, with the red square squeezed into 80 to 119. The scan
        // stays inside the white part, 30 x 60 = 1800 pixels, and more than 30 dark ones count as
        // hatching.
        for (int x = 125; x < 155; ++x)
            for (int y = 10; y < 70; ++y)
                dark += GetRValue(sheet.At(x, y)) < 128 ? 1 : 0;
        EXPECT_EQ(dark > 30, c.hatched) << dark;
        // No server was opened for this item, so the pretended state is taken back before the item
        // is torn down.
        static_cast<CTestItem*>(object->GetItem())->Set(COleClientItem::loadedState, OT_EMBEDDED);
    }
}

TEST_F(OleDoTest, ADocumentHoldingAnEmbeddedDrawingSavesAndReopens)
{
    TestSupport::TempFolder folder;
    const CString path = Win(folder.Native("container.vnd"));
    {
        // The container lives in its own block and is gone before the file is opened, so what is
        // drawn later has to come from the file.
        CVectrineDoc container;
        container.SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
        ASSERT_GT(container.GetSpreadCount(), 0);
        Kernel::CPtr<COleDo> object = Embed(&container, CRect(0, 0, 160000, 80000));
        container.GetSpread(0)->AddObject(object.Get());
        ASSERT_TRUE(container.OnSaveDocument(path));
    }
    CVectrineDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    ASSERT_GT(reopened.GetSpread(0)->GetLayerCount(), 0);
    CLayer* layer = reopened.GetSpread(0)->GetLayer(0);
    COleDo* pObject = nullptr;
    for (int i = 0; i < layer->GetCount() && pObject == nullptr; ++i)
        pObject = dynamic_cast<COleDo*>(layer->GetItem(i));
    ASSERT_NE(pObject, nullptr);
    ASSERT_NE(pObject->GetItem(), nullptr);
    Sheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    pObject->Render(&stack);
    EXPECT_TRUE(Reddish(sheet.At(40, 40)));
}

TEST_F(OleDoTest, AnObjectThatCannotBeWrittenFailsTheSaveAndTheFileStaysAsItWas)
{
    TestSupport::TempFolder folder;
    const CString path = Win(folder.Native("container.vnd"));
    // Reads the file afresh at each call. The stream is local and closes on return, so it does not
    // hold the file open while the document saves.
    const auto bytes = [&] {
        std::ifstream in(folder.Native("container.vnd"), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    CVectrineDoc container;
    container.SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
    Kernel::CPtr<COleDo> object = Embed(&container, CRect(0, 0, 160000, 80000));
    container.GetSpread(0)->AddObject(object.Get());
    // This first save must succeed: it gives the bytes that the failed save is compared with.
    ASSERT_TRUE(container.OnSaveDocument(path));
    const std::vector<char> before = bytes();

    static_cast<CTestItem*>(object->GetItem())->BreakStorage();
    g_shown.clear();
    const VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook(&RecordMessage);
    EXPECT_FALSE(container.OnSaveDocument(path));
    // The hook is put back before the first ASSERT, since a failing ASSERT leaves the test at once
    // and would leave RecordMessage installed for later tests.
    VnSetMessageBoxHook(previous);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(CString(g_shown[0].c_str()), LoadVersionString(IDS_OLE_SAVE_FAILED));
    EXPECT_EQ(bytes(), before);
    // What the file holds is the last good save, whole.
    CVectrineDoc reopened;
    g_shown.clear();
    // Recording again during the reopening shows that the file loads without a single message.
    VnSetMessageBoxHook(&RecordMessage);
    EXPECT_TRUE(reopened.OnOpenDocument(path));
    VnSetMessageBoxHook(previous);
    EXPECT_TRUE(g_shown.empty());
}

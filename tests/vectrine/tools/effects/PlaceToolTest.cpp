// The place tool: a thing handed to it is put down by a click at its natural
// size (an inch square without one) or by a drag, keeping its proportions
// unless Shift is held (Ctrl: square); the pointer tool follows and one
// "Paste" step takes the placed objects out again. A picture that becomes
// one object is not wrapped in a group.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EditToolsRes.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/OleDoCntrItem.h"
#include "model/objects/GroupDo.h"
#include "model/pictures/DIBitmap.h"
#include "tools/SelectMt.h"
#include "tools/place/PlaceMt.h"
#include "tools/place/Placeable.h"

#include <TestSupport/ArchiveBytes.h>
#include <afxodlgs.h>
#include <oledlg.h>

#include <memory>

using namespace ShapeToolsTest;

namespace {

// A 4 x 2 pixel picture.
CDIBitmap* MakeDib()
{
    TestSupport::Bytes dib;
    // A packed bitmap: a 40-byte header (three dwords, two words, six dwords) followed directly by
    // the pixels. A row of 4 pixels at 24 bits takes 12 bytes, already a multiple of four, so the
    // two rows need no padding and come to 24 bytes.
    dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 2 * 12; ++i)
        dib.Byte(static_cast<BYTE>(i * 9));
    auto* pPicture = new CDIBitmap;
    // An ASSERT cannot be used in a function that returns a value, so a failed load is reported
    // and the picture is returned all the same.
    EXPECT_TRUE(pPicture->LoadFromPacked(dib.data(), dib.size()));
    return pPicture;
}

// HandOver() gets the tool into the state of holding an object, the tests put it down with real
// mouse messages, and Placed() finds the result on the current layer. InsertObjectTest builds on
// the same helpers.
class PlaceToolTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    // A rectangle object to place, its bounds the natural size.
    CPlaceMt* HandOver(const CSize& natural, CBaseDo** ppObject = nullptr)
    {
        auto object = ViewTest::Place(*doc, 0, CRect(0, 0, 144000, 72000));
        // The object is made on the spread and taken off again, so it has proper bounds but is not
        // part of the drawing. The local smart pointer keeps it alive until the placeable has been
        // made from it.
        doc->GetSpread(0)->RemoveObject(object.Get());
        if (ppObject != nullptr)
            *ppObject = object.Get();
        // The natural size is passed separately from the object's bounds, so a caller can claim
        // there is none by giving zero.
        if (!BeginPlace(view, new CPlaceableBaseDo(object.Get()), natural.cx, natural.cy, 0))
            return nullptr;
        Pump();
        return dynamic_cast<CPlaceMt*>(Tool());
    }

    CBaseDo* Placed() const
    {
        // The last index is the object added most recently; an empty drawing gives null.
        return ObjectCount() > 0 ? doc->GetSpread(0)->GetCurrentLayer()->GetItem(ObjectCount() - 1) : nullptr;
    }
};

} // namespace

TEST_F(PlaceToolTest, AClickPlacesAtTheNaturalSizeAndOneStepTakesItBack)
{
    const std::string before = Form();
    struct Case {
        CSize natural, placed;
    };
    const Case cases[] = {
        { CSize(144000, 72000), CSize(144000, 72000) },
        { CSize(0, 0), CSize(72000, 72000) },  // none: an inch square
    };
    for (const Case& c : cases) {
        CBaseDo* pObject = nullptr;
        CPlaceMt* pTool = HandOver(c.natural, &pObject);
        ASSERT_NE(pTool, nullptr);
        EXPECT_NE(pTool->GetPlaceable(), nullptr);
        const CPoint at(216000, 144000);
        // The pointer is moved first, because the holding state is checked before any button goes
        // down.
        Post(WM_MOUSEMOVE, 0, Window(at));
        Pump();
        EXPECT_EQ(pTool->GetHitCode(), CPlaceMt::HitHolding);
        Click(at);

        ASSERT_EQ(ObjectCount(), 1) << c.natural.cx;
        // The same pointer comes back: the object handed over is itself placed, not a copy of it.
        EXPECT_EQ(Placed(), pObject);
        const CRect bounds = pObject->GetBoundsRect(0);
        EXPECT_EQ(bounds.Size(), c.placed) << c.natural.cx;
        EXPECT_LE(std::abs(bounds.left - at.x), 1500) << "top-left at the (snapped) click";
        EXPECT_LE(std::abs(bounds.top - at.y), 1500);
        EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr) << "the pointer follows";
        EXPECT_EQ(Selection().GetCount(), 1);
        // The tool is still asked after the pointer tool has taken over, so this relies on tools
        // outliving their time as the active one.
        EXPECT_EQ(pTool->GetPlaceable(), nullptr);
        // Handing over records no step, so the placing is the sole one; the undo below brings the
        // count back to none for the next case.
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(UndoText(), L"Paste");

        doc->GetCmdStack().Undo();
        EXPECT_EQ(ObjectCount(), 0);
        EXPECT_EQ(Form(), before);
    }
}

TEST_F(PlaceToolTest, ADragKeepsTheProportionsUnlessShiftIsHeld)
{
    struct Case {
        UINT keys;
        CPoint to;
        CSize size;
        const char* what;
    };
    const CPoint from(144000, 144000);
    // The first drag spans 216000 each way, and at 2:1 the width is kept and the height becomes
    // 108000. With Ctrl a drag of 216000 by 144000 gives a square on the shorter side. A flat
    // Shift drag still gets a height of 1.
    const Case cases[] = {
        { 0, CPoint(360000, 360000), CSize(216000, 108000), "2:1 kept" },
        { MK_SHIFT, CPoint(360000, 360000), CSize(216000, 216000), "free" },
        { MK_CONTROL, CPoint(360000, 288000), CSize(144000, 144000), "square" },
        { MK_SHIFT, CPoint(360000, 144000), CSize(216000, 1), "flat: never empty" },
    };
    for (const Case& c : cases) {
        CBaseDo* pObject = nullptr;
        ASSERT_NE(HandOver(CSize(144000, 72000), &pObject), nullptr) << c.what;
        if (c.keys & MK_SHIFT)
            SetKey(VK_SHIFT, true);
        if (c.keys & MK_CONTROL)
            SetKey(VK_CONTROL, true);
        Drag(from, c.to, c.keys);
        // Both keys are released before the first ASSERT, which would leave the test with a key
        // still held down if it failed earlier.
        SetKey(VK_SHIFT, false);
        SetKey(VK_CONTROL, false);
        ASSERT_EQ(Placed(), pObject) << c.what;
        const CSize size = pObject->GetBoundsRect(0).Size();
        EXPECT_NEAR(size.cx, c.size.cx, 1500) << c.what;
        // The flat case allows no tolerance, since within 1500 a height of zero would pass as
        // well.
        EXPECT_NEAR(size.cy, c.size.cy, c.size.cy == 1 ? 0 : 1500) << c.what;
        doc->GetCmdStack().Undo();
    }
}

TEST_F(PlaceToolTest, APictureOfOneObjectIsNotGroupedAndAPanLeavesNothingToPlace)
{
    auto* pPlaceable = new CPlaceableGdiFile(MakeDib());
    // The size is read before the raw pointer is handed to BeginPlace, after which the test no
    // longer uses the placeable.
    const CSize natural = pPlaceable->GetNaturalSize();
    EXPECT_GT(natural.cx, 0);
    ASSERT_TRUE(BeginPlace(view, pPlaceable, natural.cx, natural.cy, 0));
    Pump();
    Click(CPoint(144000, 144000));
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(dynamic_cast<CGroupDo*>(Placed()), nullptr);
    EXPECT_EQ(UndoText(), L"Paste");

    // A middle-button pan ends the placing with nothing placed.
    auto* pTool = [&] {
        BeginPlace(view, new CPlaceableGdiFile(MakeDib()), natural.cx, natural.cy, 0);
        Pump();
        return dynamic_cast<CPlaceMt*>(Tool());
    }();
    ASSERT_NE(pTool, nullptr);
    const CPoint at = Window(CPoint(300000, 300000));
    Post(WM_MOUSEMOVE, 0, at);
    Post(WM_MBUTTONDOWN, MK_MBUTTON, at);
    Post(WM_MOUSEMOVE, MK_MBUTTON, at + CSize(20, 20));
    Post(WM_MBUTTONUP, 0, at + CSize(20, 20));
    Pump();
    EXPECT_EQ(pTool->GetPlaceable(), nullptr);
    // The click after the pan tests that the tool really let go: had it still held the picture, a
    // second object would appear.
    Click(CPoint(300000, 300000));
    EXPECT_EQ(ObjectCount(), 1);
}

namespace {

// SetUp registers this class with a working server. The class below is not registered here, so
// creating an object of it fails.
const CLSID kDrawingClass = { 0x3a9d6e10, 0x52c1, 0x4f7b, { 0x8e, 0x24, 0x90, 0x1c, 0x6b, 0x3d, 0x7a, 0x58 } };
const CLSID kAbsentClass = { 0x3a9d6e11, 0x52c1, 0x4f7b, { 0x8e, 0x24, 0x90, 0x1c, 0x6b, 0x3d, 0x7a, 0x59 } };

// Makes drawings for containers, as the program's template does.
class DrawingTemplate : public CMultiDocTemplate
{
public:
    // No resource or runtime classes are given, so documents have to come from the override below
    // and not from the base class.
    DrawingTemplate() : CMultiDocTemplate(0, nullptr, nullptr, nullptr) {}
    CDocument* CreateNewDocument() override
    {
        auto* pDoc = new CVectrineDoc;
        // Ties the document to its template, as the base class's version would have done.
        AddDocument(pDoc);
        return pDoc;
    }
};

BOOL ChooseDrawing(const OLEUIINSERTOBJECTW* pIo, VNINSERTOBJECTANSWER* pAnswer)
{
    // Create new, as the dialog opens; linking and icons are not offered.
    EXPECT_NE(pIo->dwFlags & IOF_DISABLELINK, 0u);
    EXPECT_NE(pIo->dwFlags & IOF_DISABLEDISPLAYASICON, 0u);
    // Stands in for the user's choice in the dialog: a class to create from, and no file.
    pAnswer->clsid = kDrawingClass;
    pAnswer->fFromFile = FALSE;
    return TRUE;
}

class InsertObjectTest : public PlaceToolTest
{
protected:
    void SetUp() override
    {
        PlaceToolTest::SetUp();
        // OLE has to be running before the server registers its class factory, and TearDown undoes
        // the two in the opposite order.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        m_server.ConnectTemplate(kDrawingClass, &m_template, FALSE);
        ASSERT_TRUE(m_server.Register());
        WCHAR guid[64];
        ::StringFromGUID2(kDrawingClass, guid, 64);
        const std::wstring key = std::wstring(L"CLSID\\") + guid;
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        const wchar_t name[] = L"Test Drawing";
        // The size counts the terminating null, as a REG_SZ value should: 13 wide characters for a
        // name of 12.
        RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
        RegCloseKey(hKey);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + L"\\Insertable").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
        m_previous = VnSetInsertObjectAnswer(&ChooseDrawing);
    }
    void TearDown() override
    {
        VnSetInsertObjectAnswer(m_previous);
        // The document and its OLE items go away in the base teardown, while OLE is still
        // initialised and the server is still registered.
        PlaceToolTest::TearDown();
        m_server.Revoke();
        OleUninitialize();
    }

    DrawingTemplate m_template;
    COleTemplateServer m_server;
    VN_INSERTOBJECT_ANSWER m_previous { nullptr };
};

} // namespace

TEST_F(InsertObjectTest, InsertObjectPlacesANewItemAndOpensItAsOneStep)
{
    const std::string before = Form();
    Command(ID_OLE_INSERT_NEW);
    auto* pTool = dynamic_cast<CPlaceMt*>(Tool());
    ASSERT_NE(pTool, nullptr) << "the place tool holds the new object";
    auto* pPlaceable = dynamic_cast<CPlaceableOleDo*>(pTool->GetPlaceable());
    ASSERT_NE(pPlaceable, nullptr);
    EXPECT_EQ(pPlaceable->GetKind(), CPlaceableOleDo::KindNew);
    EXPECT_TRUE(pPlaceable->IsOpenedAfterPlacing());

    // A new item has no size of its own: an inch square.
    Click(CPoint(216000, 144000));
    ASSERT_EQ(ObjectCount(), 1);
    auto* pObject = dynamic_cast<COleDo*>(Placed());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetBoundsRect(0).Size(), CSize(72000, 72000));
    ASSERT_NE(pObject->GetItem(), nullptr);
    // The OLE object itself must exist; a client item alone would not show that the server was
    // reached.
    EXPECT_NE(pObject->GetItem()->m_lpObject, nullptr);
    EXPECT_TRUE(pObject->GetItem()->IsRunning()) << "opened for editing";
    EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr);
    EXPECT_EQ(Selection().GetCount(), 1);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(UndoText(), L"Paste");
    // The item was opened by the placing, so it is closed before undo takes its object out of the
    // drawing.
    pObject->GetItem()->Close();

    doc->GetCmdStack().Undo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(Form(), before);

    // An object no server makes takes its add back: nothing, no step.
    ASSERT_TRUE(BeginPlace(view, new CPlaceableOleDo(doc.get(), kAbsentClass, true), 0, 0, 0));
    Pump();
    Click(CPoint(216000, 144000));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(Selection().GetCount(), 0);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Form(), before);
}

// The place tool: a thing handed to it is put down by a click at its natural
// size (an inch square without one) or by a drag, keeping its proportions
// unless Shift is held (Ctrl: square); the pointer tool follows and one
// "Paste" step takes the placed objects out again. A picture that becomes
// one object is not wrapped in a group.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EditToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/GroupDo.h"
#include "model/pictures/DIBitmap.h"
#include "tools/SelectMt.h"
#include "tools/place/PlaceMt.h"
#include "tools/place/Placeable.h"

#include <TestSupport/ArchiveBytes.h>

#include <memory>

using namespace ShapeToolsTest;

namespace {

// A 4 x 2 pixel picture.
CDIBitmap* MakeDib()
{
    TestSupport::Bytes dib;
    dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 2 * 12; ++i)
        dib.Byte(static_cast<BYTE>(i * 9));
    auto* pPicture = new CDIBitmap;
    EXPECT_TRUE(pPicture->LoadFromPacked(dib.data(), dib.size()));
    return pPicture;
}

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
        doc->GetSpread(0)->RemoveObject(object.Get());
        if (ppObject != nullptr)
            *ppObject = object.Get();
        if (!BeginPlace(view, new CPlaceableBaseDo(object.Get()), natural.cx, natural.cy, 0))
            return nullptr;
        Pump();
        return dynamic_cast<CPlaceMt*>(Tool());
    }

    CBaseDo* Placed() const
    {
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
        Post(WM_MOUSEMOVE, 0, Window(at));
        Pump();
        EXPECT_EQ(pTool->GetHitCode(), CPlaceMt::HitHolding);
        Click(at);

        ASSERT_EQ(ObjectCount(), 1) << c.natural.cx;
        EXPECT_EQ(Placed(), pObject);
        const CRect bounds = pObject->GetBoundsRect(0);
        EXPECT_EQ(bounds.Size(), c.placed) << c.natural.cx;
        EXPECT_LE(std::abs(bounds.left - at.x), 1500) << "top-left at the (snapped) click";
        EXPECT_LE(std::abs(bounds.top - at.y), 1500);
        EXPECT_NE(dynamic_cast<CSelectMt*>(Tool()), nullptr) << "the pointer follows";
        EXPECT_EQ(Selection().GetCount(), 1);
        EXPECT_EQ(pTool->GetPlaceable(), nullptr);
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
        SetKey(VK_SHIFT, false);
        SetKey(VK_CONTROL, false);
        ASSERT_EQ(Placed(), pObject) << c.what;
        const CSize size = pObject->GetBoundsRect(0).Size();
        EXPECT_NEAR(size.cx, c.size.cx, 1500) << c.what;
        EXPECT_NEAR(size.cy, c.size.cy, c.size.cy == 1 ? 0 : 1500) << c.what;
        doc->GetCmdStack().Undo();
    }
}

TEST_F(PlaceToolTest, APictureOfOneObjectIsNotGroupedAndAPanLeavesNothingToPlace)
{
    auto* pPlaceable = new CPlaceableGdiFile(MakeDib());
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
    Click(CPoint(300000, 300000));
    EXPECT_EQ(ObjectCount(), 1);
}

// The web tools: the hotspot rectangle and circle are drags, the polygon a
// drag and clicks closed by a second click on the same place, the slice a
// drag whose edges take the edges of the slices nearby; each is one undo
// step on the web layer, a click makes nothing, and none of them works on
// an animation.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/web/WebLayer.h"
#include "tools/web/ImageMapCircleMt.h"
#include "tools/web/ImageMapPolygonMt.h"
#include "tools/web/ImageSliceMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// Checks the web tools from both sides: command updates tell when they are enabled, and mouse
// gestures make hotspots and slices on the web layer of spread 0. StateCmdUI stands in for a menu
// or toolbar item and records what a command handler decides. The gesture tests choose a tool by
// command, draw, and look at the item added at the end of the layer and at the undo stack. The
// layer's count is read beforehand or brought back by undo, so each round knows the index of its
// new item.
class StateCmdUI : public CCmdUI
{
public:
    // No menu or control is attached, so Enable and SetCheck are overridden to keep the base
    // versions from looking for one. The state starts as disabled, so a command that no handler
    // answers counts as disabled too.
    explicit StateCmdUI(UINT id) { m_nID = id; }
    // The flag is set as the base class does it, since command routing uses it to see that a
    // handler has decided.
    void Enable(BOOL on) override { enabled = on != FALSE; m_bEnableChanged = TRUE; }
    void SetCheck(int) override {}
    bool enabled { false };
};

class WebToolsTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }
    CWebLayer& Web() const { return *doc->GetSpread(0)->GetWebLayer(); }

    // These three take window pixels, unlike Click and Drag, which are given spread points in
    // these tests. They let a test stop in the middle of a gesture.
    void Press(const CPoint& at) { Post(WM_LBUTTONDOWN, MK_LBUTTON, at); }
    void Release(const CPoint& at) { Post(WM_LBUTTONUP, 0, at); }
    void Move(const CPoint& at, UINT flags = 0) { Post(WM_MOUSEMOVE, flags, at); }
};

} // namespace

TEST_F(WebToolsTest, DraggedHotspotsAreOneStepAndClicksMakeNothing)
{
    const std::pair<UINT, CRuntimeClass*> tools[] = { { ID_TOOL_HOTSPOT_RECT, RUNTIME_CLASS(CImageMapRectMt) },
                                                      { ID_TOOL_HOTSPOT_CIRCLE, RUNTIME_CLASS(CImageMapCircleMt) } };
    for (const auto& [command, pClass] : tools) {
        Command(command);
        ASSERT_EQ(Tool()->GetRuntimeClass(), pClass);
        EXPECT_TRUE(Web().HasFlag(CLayer::FlagVisible));
        // Taken after the tool is chosen, so whatever choosing it does to the web layer is not
        // held against the undo.
        const std::string before = Form();
        const int count = Web().GetCount();
        const int steps = UndoCount();

        Click(CPoint(144000, 144000));
        EXPECT_EQ(Web().GetCount(), count);
        Drag(CPoint(144000, 144000), CPoint(288000, 216000));
        ASSERT_EQ(Web().GetCount(), count + 1) << pClass->m_lpszClassName;
        // New items go to the end of the layer, so the old count is the new one's index.
        const CBaseDo* pHotspot = Web().GetItem(count);
        EXPECT_NE(dynamic_cast<const CImageMapDo*>(pHotspot), nullptr);
        const CRect bounds = pHotspot->GetBoundsRect(0);
        // The drag spans 288000 - 144000 = 144000 by 216000 - 144000 = 72000. The circle is held
        // to the same unequal sides, so its bounds fill the dragged rectangle. The 3000 units
        // leave room for whole pixels.
        EXPECT_NEAR(bounds.Width(), 144000, 3000) << pClass->m_lpszClassName;
        EXPECT_NEAR(bounds.Height(), 72000, 3000) << pClass->m_lpszClassName;
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(UndoText(), L"Create Hotspot");
        doc->GetCmdStack().Undo();
        EXPECT_EQ(Form(), before);
    }
}

TEST_F(WebToolsTest, APolygonTakesADragAndClicksAndClosesOnARepeatedClick)
{
    Command(ID_TOOL_HOTSPOT_POLYGON);
    auto* pTool = dynamic_cast<CImageMapPolygonMt*>(Tool());
    ASSERT_NE(pTool, nullptr);
    const int count = Web().GetCount();
    const CPoint a = Window(CPoint(144000, 144000)), b = Window(CPoint(288000, 144000)),
                 c = Window(CPoint(216000, 288000));
    Move(a);
    Press(a);
    // A short move comes before the long one, so the gesture has begun as a drag by the time it
    // reaches the second corner.
    Move(a + CSize(10, 0), MK_LBUTTON);
    Move(b, MK_LBUTTON);
    Release(b);
    Pump();
    // The release ends only the first edge; the tool stays in the gesture and waits for further
    // corners.
    EXPECT_TRUE(pTool->IsDragging());
    Move(c);
    // The first click on this place adds the corner, the second one closes the polygon. Moving
    // between them would make the second click another corner.
    Press(c);
    Release(c);
    Press(c);
    Release(c);
    Pump();
    EXPECT_FALSE(pTool->IsDragging());
    ASSERT_EQ(Web().GetCount(), count + 1);
    EXPECT_NE(dynamic_cast<const CImageMapDo*>(Web().GetItem(count)), nullptr);
    EXPECT_EQ(UndoText(), L"Create Hotspot");
}

TEST_F(WebToolsTest, SliceEdgesTakeTheEdgesOfSlicesNearby)
{
    Command(ID_TOOL_IMAGE_SLICE);
    ASSERT_NE(dynamic_cast<CImageSliceMt*>(Tool()), nullptr);
    Drag(CPoint(72000, 72000), CPoint(216000, 216000));
    ASSERT_EQ(Web().GetCount(), 1);
    const CRect first = Web().GetItem(0)->GetBoundsRect(0);
    EXPECT_EQ(UndoText(), L"Create Image Slice");
    // A slice begun within 3000 units right of the first one's right edge
    // starts on that edge; one begun further away where it was begun.
    for (const int gap : { 2000, 4500 }) {
        // Chosen again in each round, so the round does not depend on what the tool does after it
        // has made a slice.
        Command(ID_TOOL_IMAGE_SLICE);
        // The top is begun 20000 units below the first slice's top, too far to take that edge, so
        // the left edge is the one under test.
        Drag(CPoint(first.right + gap, first.top + 20000), CPoint(first.right + 144000, first.bottom));
        ASSERT_EQ(Web().GetCount(), 2) << gap;
        const CRect second = Web().GetItem(1)->GetBoundsRect(0);
        if (gap < 3000)
            EXPECT_EQ(second.left, first.right) << gap;
        else
            EXPECT_GT(second.left, first.right + 3000) << gap;
        // Takes the second slice off again, so the next round also finds just the first one and
        // reads its own at index 1.
        doc->GetCmdStack().Undo();
    }
}

TEST_F(WebToolsTest, WebToolsAreDisabledOnAnimations)
{
    // The same commands are checked on a drawing first. This proves that a handler enables them,
    // so being disabled later comes from the animation and not from a command nobody answers.
    for (UINT id : { ID_TOOL_IMAGE_SLICE, ID_TOOL_HOTSPOT_RECT, ID_TOOL_HOTSPOT_CIRCLE, ID_TOOL_HOTSPOT_POLYGON }) {
        StateCmdUI drawing(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &drawing, nullptr);
        EXPECT_TRUE(drawing.enabled) << id;
    }
    CVnDocModel model(QuarnUiGdi::DocModel::TypeAnimation);
    model.SetDocSheetSize(CSize(720000, 540000));
    doc->SetDocModel(model);
    ASSERT_TRUE(doc->IsAnimation());
    for (UINT id : { ID_TOOL_IMAGE_SLICE, ID_TOOL_HOTSPOT_RECT, ID_TOOL_HOTSPOT_CIRCLE, ID_TOOL_HOTSPOT_POLYGON }) {
        StateCmdUI animation(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &animation, nullptr);
        EXPECT_FALSE(animation.enabled) << id;
    }
}

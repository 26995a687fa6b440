// The QuickShape tool draws a shape by its box or, for a click, one inch
// square; the QuickShape node tool moves a shape's handles along their
// tracks, holds them to their range and resets them on a double click.
#include "ShapeToolsFixture.h"

#include "Vectrine/MainFrameRes.h"
#include "model/settings/Preferences.h"
#include "tools/quickshape/QShapeMt.h"
#include "tools/quickshape/QsNodeMt.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <filesystem>

using namespace ShapeToolsTest;

namespace {

class QuickShapeToolTest : public ShapeToolsFixture
{
protected:
    CQShapeMt* ShapeTool()
    {
        Command(ID_QUICKSHAPE_FLYOUT);
        return dynamic_cast<CQShapeMt*>(Tool());
    }

    CQShapeDo* Created() const
    {
        return Selection().GetCount() == 1 ? dynamic_cast<CQShapeDo*>(Selection().GetItem(0)) : nullptr;
    }

    // The shape selected and the node tool current for it.
    CQsNodeMt* EditShape(CQShapeDo* pShape)
    {
        view->SelectObject(pShape, 0, true);
        Pump();
        Command(ID_TOOL_NODE);
        return dynamic_cast<CQsNodeMt*>(Tool());
    }
};

} // namespace

TEST_F(QuickShapeToolTest, TheToolTakesItsPlaceInTheCreationOrder)
{
    const CToolManager<CBaseMt>& tools = view->GetToolCt()->GetTools();
    int select = -1, shapes = -1, zoom = -1;
    for (int i = 0; i < tools.GetCount(); ++i) {
        const CString name(tools.GetAt(i)->GetRuntimeClass()->m_lpszClassName);
        select = name == L"CSelectMt" ? i : select;
        shapes = name == L"CQShapeMt" ? i : shapes;
        zoom = name == L"CZoomMt" ? i : zoom;
    }
    EXPECT_LT(select, zoom);
    EXPECT_LT(zoom, shapes);
    // The QuickShape node tool is the first node tool, the default one last.
    const CToolManager<CNodeMt>& nodes = view->GetToolCt()->GetNodeTools();
    ASSERT_GE(nodes.GetCount(), 2);
    EXPECT_STREQ(nodes.GetAt(0)->GetRuntimeClass()->m_lpszClassName, "CQsNodeMt");
    EXPECT_STREQ(nodes.GetAt(nodes.GetCount() - 1)->GetRuntimeClass()->m_lpszClassName, "CDefNodeMt");
}

TEST_F(QuickShapeToolTest, AClickGivesOneInchAtThePointAndADragItsBox)
{
    struct Case {
        const char* what;
        CPoint from, to;
        CSize minimum, maximum;  // the shape's size in document units
    };
    // Window pixels are about 1400 document units at this zoom: sizes are
    // checked within a pixel's snapping.
    const Case cases[] = {
        { "a click", CPoint(144000, 144000), CPoint(144000, 144000), CSize(kInch, kInch), CSize(kInch, kInch) },
        { "a drag", CPoint(144000, 144000), CPoint(360000, 288000), CSize(214000, 142000), CSize(218000, 146000) },
        { "a drag up and left", CPoint(360000, 288000), CPoint(144000, 144000), CSize(214000, 142000),
          CSize(218000, 146000) },
        { "a drag of no height", CPoint(144000, 200000), CPoint(360000, 200000), CSize(214000, 1), CSize(218000, 1) },
    };
    for (const Case& c : cases) {
        CQShapeMt* pTool = ShapeTool();
        ASSERT_NE(pTool, nullptr) << c.what;
        const int before = ObjectCount();
        if (c.from == c.to)
            Click(c.from);
        else
            Drag(c.from, c.to);
        ASSERT_EQ(ObjectCount(), before + 1) << c.what;
        CQShapeDo* pShape = Created();
        ASSERT_NE(pShape, nullptr) << c.what;
        const CRect bounds = pShape->GetBoundsRect(0);
        EXPECT_GE(bounds.Width(), c.minimum.cx) << c.what;
        EXPECT_LE(bounds.Width(), c.maximum.cx) << c.what;
        EXPECT_GE(bounds.Height(), c.minimum.cy) << c.what;
        EXPECT_LE(bounds.Height(), c.maximum.cy) << c.what;
        // The box starts at the press (within a pixel).
        const CPoint corner(std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y));
        EXPECT_NEAR(bounds.left, corner.x, 1500) << c.what;
        EXPECT_NEAR(bounds.top, corner.y, 1500) << c.what;
        EXPECT_EQ(UndoText(), L"Create " + pShape->GetTypeName()) << c.what;
        // "Next" hands back to the pointer, which takes the shape's own.
        EXPECT_TRUE(Tool()->IsSelectTool()) << c.what;
    }
}

TEST_F(QuickShapeToolTest, TheFlyoutKindIsTheNextShapesAndUndoRemovesIt)
{
    view->GetToolCt()->ChooseQuickShape(1);  // the second entry: an ellipse
    auto* pTool = dynamic_cast<CQShapeMt*>(Tool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetShapeKind(), 1);
    EXPECT_EQ(view->GetToolCt()->GetQuickShapeFlyoutIndex(), 1);
    Click(CPoint(144000, 144000));
    ASSERT_NE(Created(), nullptr);
    EXPECT_EQ(Created()->GetKind(), 1);
    // Entries past the flyout's end change nothing.
    view->GetToolCt()->ChooseQuickShape(31);
    EXPECT_EQ(view->GetToolCt()->GetQuickShapeFlyoutIndex(), 1);

    doc->GetCmdStack().Undo();
    EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(QuickShapeToolTest, HandlesStayInRangeAndAReleaseInPlaceRecordsNothing)
{
    // A cross (three handles) on the right of the page, room to its left.
    auto shape = PlaceShape(19, CRect(360000, 144000, 576000, 360000));
    CQsNodeMt* pTool = EditShape(shape.Get());
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(shape->GetHandleCount(), 3);
    const int undoBefore = UndoCount();

    // Pressed and let go where it was: nothing.
    const CPoint handle0 = LayoutWindow(pTool->GetHandleLayoutPoint(0));
    ClickWindow(handle0);
    EXPECT_EQ(UndoCount(), undoBefore);

    // The first handle runs along the bottom: dragged far beyond the right
    // end it stops at its maximum, beyond the left at 0 (window pixels).
    struct Case {
        int dx;
        int expected;
    };
    for (const Case& c : { Case { 300, shape->GetHandleMax(0) }, Case { -350, 0 } }) {
        const CPoint from = LayoutWindow(pTool->GetHandleLayoutPoint(0));
        DragWindow(from, from + CSize(c.dx, 0));
        EXPECT_EQ(shape->GetHandleValue(0), c.expected) << c.dx;
        EXPECT_EQ(UndoText(), L"Edit " + shape->GetTypeName()) << c.dx;
    }
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CQsNodeMt)));

    // A drag part of the way sets a value within the range.
    const CPoint from = LayoutWindow(pTool->GetHandleLayoutPoint(0));
    DragWindow(from, from + CSize(40, 0));
    EXPECT_GT(shape->GetHandleValue(0), 0);
    EXPECT_LT(shape->GetHandleValue(0), shape->GetHandleMax(0));
}

// While a handle is dragged, "Real-time Editing" shows the changed shape as
// it will be drawn (its fill on screen grows with the handle); without it
// the window keeps the old shape under an outline.
TEST_F(QuickShapeToolTest, RealTimeEditingDrawsTheChangedShapeDuringTheDrag)
{
    for (const bool realTime : { true, false }) {
        SCOPED_TRACE(realTime);
        CPreferences::Tools().SetRealTimeEditing(realTime);
        auto shape = PlaceShape(19, CRect(144000, 144000, 432000, 432000));
        shape->SetFill(QuarnGDI::CFillSolid(RGB(40, 40, 200)), false, false);
        CQsNodeMt* pTool = EditShape(shape.Get());
        ASSERT_NE(pTool, nullptr);
        view->InvalidateClient();
        view->UpdateWindow();
        // The shape's blue pixels on the window.
        const CPoint topLeft = Window(CPoint(144000, 144000)), bottomRight = Window(CPoint(432000, 432000));
        const CRect box(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
        auto blue = [&] {
            CClientDC dc(view);
            int count = 0;
            for (int y = box.top; y < box.bottom; y += 2)
                for (int x = box.left; x < box.right; x += 2)
                    count += (dc.GetPixel(x, y) & 0xFFFFFF) == RGB(40, 40, 200) ? 1 : 0;
            return count;
        };
        const int before = blue();
        ASSERT_GT(before, 0);
        const CPoint from = LayoutWindow(pTool->GetHandleLayoutPoint(0));
        Post(WM_MOUSEMOVE, 0, from);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, from);
        for (int i = 1; i <= 4; ++i)
            Post(WM_MOUSEMOVE, MK_LBUTTON, from + CSize(-i * 15, 0));
        Pump();
        const int during = blue();
        if (realTime) {
            // A picture of the window in the middle of the drag.
            CRect client;
            view->GetClientRect(&client);
            QuarnGDI::CLocalScreenRC picture(client);
            CClientDC dc(view);
            ::BitBlt(picture.GetBitmapDC(), 0, 0, client.Width(), client.Height(), dc.GetSafeHdc(), 0, 0, SRCCOPY);
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "quickshape-handle-real-time.png").string();
            EXPECT_TRUE(picture.GetBitmap()->Save(CString(path.c_str()))) << path;
        }
        Post(WM_LBUTTONUP, 0, from + CSize(-60, 0));
        Pump();
        view->UpdateWindow();
        const int after = blue();
        EXPECT_NE(after, before) << "the handle changed the shape";
        if (realTime)
            EXPECT_NEAR(during, after, after / 20 + 2);
        else
            EXPECT_NEAR(during, before, before / 20 + 2);
        doc->GetSpread(0)->RemoveObject(shape.Get());
        view->SetSelection(CBaseDoVector(), 0, true);
        view->InvalidateClient();
        view->UpdateWindow();
    }
    CPreferences::Tools().SetRealTimeEditing(FALSE);
}

TEST_F(QuickShapeToolTest, DoubleClickResetsTheHandleOrEveryHandle)
{
    auto shape = PlaceShape(19, CRect(144000, 144000, 360000, 360000));
    // Filled, a double click on its middle is on it.
    shape->SetFill(QuarnGDI::CFillSolid(RGB(40, 40, 200)), false, false);
    CQsNodeMt* pTool = EditShape(shape.Get());
    ASSERT_NE(pTool, nullptr);
    int defaults[3];
    for (int n = 0; n < 3; ++n)
        defaults[n] = shape->GetHandleValue(n);
    const auto spoil = [&] {
        for (int n = 0; n < 3; ++n)
            shape->SetHandleValue(n, defaults[n] == 300 ? 200 : 300);
        Selection().SetDirty();
        Pump();
    };

    spoil();
    DoubleClickWindow(LayoutWindow(pTool->GetHandleLayoutPoint(1)));
    EXPECT_NE(shape->GetHandleValue(0), defaults[0]);
    EXPECT_EQ(shape->GetHandleValue(1), defaults[1]);
    EXPECT_NE(shape->GetHandleValue(2), defaults[2]);
    EXPECT_EQ(UndoText(), L"Edit " + shape->GetTypeName());

    spoil();
    DoubleClickWindow(Window(CPoint(252000, 252000)));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(shape->GetHandleValue(n), defaults[n]) << n;
}

TEST_F(QuickShapeToolTest, ContextToolbarsFollowTheShapesHandles)
{
    auto cross = PlaceShape(19, CRect(144000, 144000, 360000, 360000));
    CQsNodeMt* pTool = EditShape(cross.Get());
    ASSERT_NE(pTool, nullptr);
    pTool->ResetContextToolbarIds();
    pTool->FillContextToolbarIds();
    EXPECT_EQ(pTool->GetContextToolbarIds(),
              (std::vector<UINT> { 1802, 187, 0, 1199, 183, 0, 184, 0, 1794, 1798, 1795, 1799, 1796, 1800 }));
}

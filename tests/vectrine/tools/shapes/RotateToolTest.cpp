// The rotate tool turns the selection by its corner handles (Shift: to
// 15-degree steps), shears it by its side handles about the opposite edge,
// copies with Ctrl held at the release, and moves the centre of rotation
// without an undo step.
#include "ShapeToolsFixture.h"

#include "Vectrine/ShapeToolsRes.h"
#include "tools/rotate/RotateMt.h"

#include <cmath>

using namespace ShapeToolsTest;

namespace {

class RotateToolTest : public ShapeToolsFixture
{
protected:
    CRotateMt* RotateSelected(CBaseDo* pObject)
    {
        view->SelectObject(pObject, 0, true);
        Pump();
        Command(ID_TOOL_ROTATE);
        return dynamic_cast<CRotateMt*>(Tool());
    }

    CPoint HandleWindow(CRotateMt* pTool, int n) const { return LayoutWindow(pTool->GetHandleLayoutPoint(n)); }
};

} // namespace

TEST_F(RotateToolTest, ShiftSnapsTheAbsoluteRotationToFifteenDegrees)
{
    struct Case {
        unsigned short angle, start, expected;
    };
    const Case cases[] = {
        { 1400, 0, 1500 },      // 14 degrees to 15
        { 700, 0, 0 },          // 7 degrees back to 0
        { 800, 1000, 500 },     // from 10 degrees: 18 becomes 15
        { 35500, 0, 0 },        // -5 degrees to 0
        { 35000, 1000, 35000 }, // from 10 degrees, -10 degrees lands on 0
    };
    for (const Case& c : cases) {
        const unsigned short snapped = CRotateMt::SnapAngle(c.angle, c.start);
        EXPECT_EQ((snapped + c.start) % 1500, 0) << c.angle << " from " << c.start;
        EXPECT_EQ(snapped, c.expected) << c.angle << " from " << c.start;
    }
}

TEST_F(RotateToolTest, ShearFactorIsZeroForAPressOnTheFixedEdge)
{
    EXPECT_EQ(CRotateMt::ShearFactor(5000.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(CRotateMt::ShearFactor(5000.0, -10000.0), -0.5);
    // Each kind keeps its fixed edge where it is.
    const CRect bounds(100, 200, 300, 600);
    struct Case {
        int kind;
        CPoint fixed, moved, movedTo;
    };
    const Case cases[] = {
        { CRotateMt::ShearTop, CPoint(100, 600), CPoint(100, 200), CPoint(300, 200) },
        { CRotateMt::ShearBottom, CPoint(100, 200), CPoint(100, 600), CPoint(300, 600) },
        { CRotateMt::ShearLeft, CPoint(300, 200), CPoint(100, 200), CPoint(100, 400) },
        { CRotateMt::ShearRight, CPoint(100, 200), CPoint(300, 200), CPoint(300, 400) },
    };
    for (const Case& c : cases) {
        // Factor 0.5 over a distance of 400 (across) or 200 (along x).
        const bool horizontal = c.kind == CRotateMt::ShearTop || c.kind == CRotateMt::ShearBottom;
        const double factor = horizontal ? (c.kind == CRotateMt::ShearTop ? -0.5 : 0.5) : (c.kind == CRotateMt::ShearLeft ? -1.0 : 1.0);
        const Q2DLtGeneral shear = CRotateMt::MakeShear(c.kind, factor, bounds);
        CPoint fixed = c.fixed, moved = c.moved;
        shear.ApplyTo(fixed);
        shear.ApplyTo(moved);
        EXPECT_EQ(fixed, c.fixed) << c.kind;
        EXPECT_EQ(moved, c.movedTo) << c.kind;
    }
}

TEST_F(RotateToolTest, ShiftDragOfACornerGivesMultiplesOfFifteenDegrees)
{
    auto object = ViewTest::Place(*doc, 0, CRect(216000, 144000, 360000, 288000));
    CRotateMt* pTool = RotateSelected(object.Get());
    ASSERT_NE(pTool, nullptr);
    const CPoint centre = HandleWindow(pTool, 0);
    const CPoint corner = HandleWindow(pTool, 3);  // top right
    // A quarter of the way round a circle, give or take: not a multiple.
    const double radius = std::hypot(corner.x - centre.x, corner.y - centre.y);
    const double startAngle = std::atan2(corner.y - centre.y, corner.x - centre.x);
    const double turn = -0.42;  // radians, anticlockwise on screen
    const CPoint to(centre.x + static_cast<int>(std::lround(radius * std::cos(startAngle + turn))),
                    centre.y + static_cast<int>(std::lround(radius * std::sin(startAngle + turn))));
    DragWindow(corner, to, MK_SHIFT);
    const unsigned short rotation = object->GetRotation();
    EXPECT_NE(rotation, 0);
    EXPECT_EQ(rotation % 1500, 0) << rotation;
    EXPECT_EQ(UndoText(), L"Rotate");
    EXPECT_EQ(ObjectCount(), 1);

    // Again from there: still whole steps.
    const CPoint corner2 = HandleWindow(pTool, 5);
    DragWindow(corner2, corner2 + CSize(-30, 17), MK_SHIFT);
    EXPECT_EQ(object->GetRotation() % 1500, 0) << object->GetRotation();

    // Undo turns it back.
    doc->GetCmdStack().Undo();
    doc->GetCmdStack().Undo();
    EXPECT_EQ(object->GetRotation(), 0);
}

TEST_F(RotateToolTest, CtrlAtTheReleaseShearsACopy)
{
    auto object = ViewTest::Place(*doc, 0, CRect(216000, 144000, 360000, 288000));
    CRotateMt* pTool = RotateSelected(object.Get());
    ASSERT_NE(pTool, nullptr);
    const CRect before = object->GetBoundsRect(0);
    const CPoint top = HandleWindow(pTool, 2);
    DragWindow(top, top + CSize(40, 0), 0, MK_CONTROL);
    ASSERT_EQ(ObjectCount(), 2);
    EXPECT_EQ(object->GetBoundsRect(0), before);
    ASSERT_EQ(Selection().GetCount(), 1);
    CBaseDo* pCopy = Selection().GetItem(0);
    EXPECT_NE(pCopy, object.Get());
    // Sheared to the right along the top; the bottom stays.
    const CRect sheared = pCopy->GetBoundsRect(0);
    EXPECT_GT(sheared.Width(), before.Width() + 20000);
    EXPECT_EQ(sheared.Height(), before.Height());
    EXPECT_EQ(UndoText(), L"Shear");
    // One undo step takes the copy away again.
    doc->GetCmdStack().Undo();
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(RotateToolTest, APressOnTheFixedEdgeShearsNothing)
{
    // A selection one unit high: the top handle lies on the bottom edge.
    auto object = ViewTest::Place(*doc, 0, CRect(216000, 144000, 360000, 144000));
    CRotateMt* pTool = RotateSelected(object.Get());
    ASSERT_NE(pTool, nullptr);
    const int undoBefore = UndoCount();
    const CPoint top = HandleWindow(pTool, 2);
    DragWindow(top, top + CSize(40, 0));
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_TRUE(std::isfinite(pTool->GetShearFactor()));
}

TEST_F(RotateToolTest, MovingTheCentreIsNoUndoStepAndDoubleClickResetsIt)
{
    auto object = ViewTest::Place(*doc, 0, CRect(216000, 144000, 360000, 288000));
    CRotateMt* pTool = RotateSelected(object.Get());
    ASSERT_NE(pTool, nullptr);
    const CPoint centre = Selection().GetCentre();
    const int undoBefore = UndoCount();
    const CPoint marker = HandleWindow(pTool, 0);
    DragWindow(marker, marker + CSize(50, 30));
    EXPECT_EQ(UndoCount(), undoBefore);
    const CPoint moved = Selection().GetCentre();
    EXPECT_GT(moved.x, centre.x + 50000);
    EXPECT_GT(moved.y, centre.y + 30000);

    DoubleClickWindow(HandleWindow(pTool, 0));
    EXPECT_EQ(Selection().GetCentre(), centre);
}

TEST_F(RotateToolTest, ALockedSelectionHasNoHandles)
{
    auto object = ViewTest::Place(*doc, 0, CRect(216000, 144000, 360000, 288000));
    object->SetFlag(CBaseDo::FlagLocked, true);
    CRotateMt* pTool = RotateSelected(object.Get());
    ASSERT_NE(pTool, nullptr);
    const CPoint corner = HandleWindow(pTool, 1);
    Post(WM_MOUSEMOVE, 0, corner);
    Pump();
    EXPECT_NE(pTool->GetHitCode(), CBaseMt::HitHandle);
    DragWindow(corner, corner + CSize(30, 30));
    EXPECT_EQ(object->GetRotation(), 0);
}

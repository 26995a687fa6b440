// Curves and filled objects: geometry kept under a transform, names and
// connecting, attribute changes, conversion to curves and drawing.
#include "ObjectsTestSupport.h"

#include "model/objects/CombineDo.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DOutline.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ObjectsTest;

// A level line has no height for a vertical scale to work on. The horizontal factor 2 goes into
// the nodes, while the vertical 3 stays in the transform, so the local box remains at y = 100.
TEST(Curves, AnAxisLineScaledAcrossKeepsZeroThickness)
{
    auto line = MakeLine(CPoint(0, 100), CPoint(500, 100));
    line->Transform(Q2DLtGeneral(Q2DLtScale(2, 3)));
    EXPECT_EQ(line->GetLocalCurves().GetBBox(), CRect(0, 100, 1000, 100));
    EXPECT_DOUBLE_EQ(line->GetTransform().GetM22(), 3);
    EXPECT_DOUBLE_EQ(line->GetTransform().GetM11(), 1);
    // The bounds do include the transform: y = 100 times 3 is 300.
    EXPECT_EQ(line->GetBoundsRect(0), CRect(0, 300, 1000, 300));

    // A rectangle takes the scale into its nodes; the transform stays plain.
    auto rect = MakeRect(CRect(0, 0, 100, 100));
    rect->Transform(Q2DLtGeneral(Q2DLtScale(2, 3)));
    EXPECT_TRUE(rect->GetTransform().IsIdentity());
    EXPECT_EQ(rect->GetLocalCurves().GetBBox(), CRect(0, 0, 200, 300));

    // Editing takes the curves into document coordinates.
    line->BeginCurveEdit();
    line->EndCurveEdit();
    EXPECT_TRUE(line->GetTransform().IsIdentity());
    EXPECT_EQ(line->GetLocalCurves().GetBBox(), CRect(0, 300, 1000, 300));
}

// Untouched, an open curve refuses connections and a closed one takes them. A value set by hand
// wins in both directions.
TEST(Curves, AutomaticConnectFollowsClosednessUntilSetByHand)
{
    auto open = MakeLine(CPoint(0, 0), CPoint(100, 100));
    EXPECT_FALSE(open->CanConnect());
    open->SetCanConnect(true);
    EXPECT_TRUE(open->CanConnect());
    auto closed = MakeRect(CRect(0, 0, 10, 10));
    EXPECT_TRUE(closed->CanConnect());
    closed->SetCanConnect(false);
    EXPECT_FALSE(closed->CanConnect());
}

TEST(Curves, ConvertingAGroupTakesTheFirstObjectsAttributes)
{
    auto first = MakeRect(CRect(0, 0, 10, 10), 30);
    first->SetFill(QuarnGDI::CFillSolid(RGB(1, 2, 3)), false, true);
    auto group = MakeGroup({ first, MakeRect(CRect(20, 0, 30, 10)) });
    // Both rectangles end up as curves of one object, which can have only one fill and one line.
    Kernel::CPtr<CPolyCurveDo> converted = new CPolyCurveDo(*group, true);
    EXPECT_EQ(converted->GetCurveCount(), 2);
    EXPECT_EQ(converted->GetTypeName(), CString(_T("PolyCurve")));
    // The fill and the line width of 30 were given to the first rectangle only, so finding them
    // here shows which child they came from.
    EXPECT_TRUE(converted->GetFill(false, true) == QuarnGDI::CFillSolid(RGB(1, 2, 3)));
    ASSERT_NE(converted->GetLineStyle(), nullptr);
    EXPECT_DOUBLE_EQ(converted->GetLineStyle()->GetWidth(), 30);
}

TEST(FilledObjects, ShadesAdjustTowardsWhite)
{
    struct Case { int shade; int percent; int expected; };
    // The shade moves the given percentage of its distance to 100: 20 with 50 percent is 20 + 80 /
    // 2 = 60, and -50 is -50 + 150 / 2 = 25. A shade of 100 has no distance left.
    for (const Case& c : { Case { 20, 50, 60 }, Case { 100, 50, 100 }, Case { 0, 100, 100 }, Case { -50, 50, 25 } }) {
        auto rect = MakeRect(CRect(0, 0, 10, 10));
        rect->SetShade(c.shade);
        rect->AdjustShade(c.percent);
        EXPECT_EQ(rect->GetFill(false, true).GetShade(), c.expected) << c.shade << " " << c.percent;
        // The line's shade is set and adjusted along with the fill's.
        EXPECT_EQ(rect->GetLineFill().GetShade(), c.expected);
    }
}

TEST(FilledObjects, ManyCurvesGiveAWireBoxWhenDragged)
{
    // Six and seven lie on either side of the limit at which a box replaces the curves.
    for (int count : { 6, 7 }) {
        Q2DPolyCurve curves;
        for (int i = 0; i < count; ++i)
            curves.AddRect(CRect(i * 20, 0, i * 20 + 10, 10));
        Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curves);
        Q2DPolyPolyCurve outline;
        object->AddOutline(outline);
        // Unlike a group, the object adds a single entry either way; the number of curves inside
        // it tells the cases apart.
        ASSERT_EQ(outline.GetSize(), 1);
        EXPECT_EQ(outline.GetAt(0)->GetSize(), count == 7 ? 1 : 6) << count;
    }
}

TEST(FilledObjects, AGroupAndACombinationWithAHoleDraw)
{
    Kernel::CPtr<CCombineDo> ring = new CCombineDo;
    ring->Add(MakeRect(CRect(0, 0, 1000, 1000)));
    // Lies wholly inside the first rectangle, so the combined path leaves it open as a hole.
    ring->Add(MakeRect(CRect(300, 300, 700, 700)));
    ring->OnChildrenChanged();
    auto group = MakeGroup({ ring });

    QuarnGDI::CBitmapRC rc;
    const CRect layout(0, 0, 1000, 1000);
    // 1000 units map onto 100 pixels, so a pixel covers 10 units. Pixel (15, 50) is near (150,
    // 500), between the outer edge and the hole at 300, and (50, 50) is near the middle of the
    // hole.
    ASSERT_TRUE(rc.Create(100, 100, &layout));
    QuarnGDI::CRenderContextStack stack(&rc);
    group->RenderEffects(&stack);
    // The mask drops the top byte, leaving only the colour to compare.
    EXPECT_EQ(rc.GetPixel(15, 50) & 0xFFFFFF, 0xC82828u);  // the ring
    EXPECT_EQ(rc.GetPixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);  // the hole

    // Hidden objects draw nothing.
    rc.Clear(RGB(255, 255, 255));
    // Only the group is flagged, and that is enough to keep its child from being drawn.
    group->SetFlag(CBaseDo::FlagHidden, true);
    group->RenderEffects(&stack);
    EXPECT_EQ(rc.GetPixel(15, 50) & 0xFFFFFF, 0xFFFFFFu);
}

// A curve object's bounds are its outline's box, grown by its line: worked
// out without making the outline, they are what the outline gives, placed
// through its transform or not, lined or not, one curve or several.
TEST(Curves, BoundsAreThoseOfTheOutline)
{
    const auto blob = [](int x, int y, int size) {
        Q2DCurve curve;
        curve.StartCurve(CPoint(x, y + size / 2));
        // The control points lie beyond the curve. For blob(100, 200, 3001) they are at y = -800,
        // while the curve from y = 1700 rises only to -175. A box around the nodes alone, or one
        // that took in the control points, would be wrong.
        curve.AddCubic(CPoint(x, y - size / 3), CPoint(x + size, y - size / 3), CPoint(x + size, y + size / 2));
        curve.AddLine(CPoint(x + size / 2, y + size));
        curve.AddClose();
        return curve;
    };
    struct Case {
        const char* name;
        // A function and not an object, so each case is built within its own trace. Those that use
        // blob hold it by reference and must run while it exists.
        std::function<Kernel::CPtr<CPolyCurveDo>()> make;
    };
    const Case cases[] = {
        { "a rectangle", [] { return MakeRect(CRect(-300, 40, 7000, 5000)); } },
        { "a lined rectangle", [] { return MakeRect(CRect(-300, 40, 7000, 5000), 250); } },
        { "a lined cubic",
          [&] {
              Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(blob(100, 200, 3001));
              object->SetLineStyle(QuarnGDI::CLineStyle(90), QuarnGDI::CLineStyle::MaskAll);
              return object;
          } },
        { "an open cubic with line ends",
          [] {
              Q2DCurve curve;
              curve.StartCurve(CPoint(0, 0));
              curve.AddCubic(CPoint(1000, -3000), CPoint(3000, 3000), CPoint(3000, 0));
              Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
              QuarnGDI::CLineStyle line(150);
              // Different ends at start and finish, so that mixing up the two or leaving one out
              // can affect the box.
              line.SetStartLineEnd(1);
              line.SetFinishLineEnd(2);
              object->SetLineStyle(line, QuarnGDI::CLineStyle::MaskAll);
              return object;
          } },
        { "a turned curve",
          [&] {
              Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(blob(0, 0, 4000));
              // After a turn, the corners of the local box no longer give the true bounds; the
              // shift that follows checks that the offset is applied too.
              object->Transform(Q2DLtGeneral(Q2DLtRotate(3300)));
              object->Transform(Q2DLtGeneral(1, 0, 777, 0, 1, -91));
              return object;
          } },
        { "a scaled curve whose placed curves are kept",
          [&] {
              Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(blob(0, 0, 4000));
              // 4000 / 3 is not a whole number, so the two ways of getting the bounds must also
              // agree in their rounding.
              object->Transform(Q2DLtGeneral(Q2DLtScale(1.0 / 3, 3)));
              // Called for its effect on the object; the result is not needed.
              object->GetEditCurves();
              return object;
          } },
        { "two curves",
          [&] {
              Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(blob(0, 0, 2000));
              Q2DPolyCurve* pCurves = object->BeginCurveEdit();
              // Far to the left of the first curve, which starts at x = 0, so bounds taken from
              // one curve alone would fail.
              pCurves->Add(new Q2DCurve(blob(-9000, 4000, 500)));
              object->EndCurveEdit();
              return object;
          } },
        { "no curve", [] { return Kernel::CPtr<CPolyCurveDo>(new CPolyCurveDo(Q2DCurve())); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Kernel::CPtr<CPolyCurveDo> object = c.make();
        Q2DOutline outline;
        object->GetOutline(&outline, 1);
        // Without curves there is no box to ask for, and the bounds are expected to be all zero.
        const CRect box = outline.IsEmpty() ? CRect(0, 0, 0, 0) : outline.GetBBox();
        // An argument of 0 asks for the bare geometry and 1 for the bounds with the line included.
        EXPECT_EQ(object->GetBoundsRect(0), box);
        CRect lined = object->GetLineStyle()->IsNone() ? box : object->GetLineStyle()->GetBBox(outline);
        // The line's box alone need not cover the shape, so the two are joined.
        lined.UnionRect(lined, box);
        // UnionRect ignores rectangles without width or height and gives zeros if both are such.
        // The plain box is then put back, so that its position is not lost.
        if (lined.IsRectEmpty())
            lined = box;
        EXPECT_EQ(object->GetBoundsRect(1), lined);
    }
}

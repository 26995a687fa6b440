/*
 * Builds curves from lines, cubics, arcs, rectangles and polygons and checks the resulting points,
 * type words and bounds. Later tests put curves into collections and follow them through cloning,
 * moving, and flattening to outlines and polygons. Two angle conventions meet here: arcs on a
 * curve run anticlockwise from 3 o'clock, point lists on an ellipse clockwise from 12 o'clock,
 * both in hundredths of a degree. The last test keeps a plain vector of type words beside a curve
 * and compares the two after each change of size.
 */
#include <Quarn2D.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drops the node kind, leaving the point's role as node, leaving or arriving control point.
WORD Role(const Q2DCurve &c, INT_PTR i) { return c.GetType(i) & Q2DPR_MASK; }

// Library arc angles run anticlockwise on the page from 3 o'clock; the page's y grows downward.
TEST(Q2DCurves, ArcAnglesRunAnticlockwiseOnThePageFromThreeOClock)
{
    // With y growing downward, the point at angle a is (rx cos a, -ry sin a), so 9000 on radii
    // 1000 and 500 gives (0,-500). A negative radius flips the sign of its own axis. A start of
    // 45000 is a full turn plus 9000, so that arc begins at 12 o'clock.
    struct Case {
        const char *name;
        int rx, ry, start, sweep;
        CPoint first, last;
        // A point the arc passes near its middle lies on this side of the centre.
        int sideX, sideY;
    };
    const Case cases[] = {
        { "quarter up", 1000, 500, 0, 9000, { 1000, 0 }, { 0, -500 }, +1, -1 },
        { "starts at 12 o'clock", 1000, 500, 9000, 9000, { 0, -500 }, { -1000, 0 }, -1, -1 },
        { "negative sweep runs clockwise", 1000, 500, 0, -9000, { 1000, 0 }, { 0, 500 }, +1, +1 },
        { "negative radius mirrors", -1000, 500, 0, 9000, { -1000, 0 }, { 0, -500 }, -1, -1 },
        { "both radii negative", -1000, -500, 0, 9000, { -1000, 0 }, { 0, 500 }, -1, +1 },
        { "start beyond a turn", 1000, 500, 45000, -9000, { 0, -500 }, { 1000, 0 }, +1, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Q2DCurve curve;
        curve.AppendEllipse(c.rx, c.ry, c.start, c.sweep, 0, 0);
        // One cubic takes four points: two nodes and the two control points between them.
        ASSERT_GE(curve.GetPointCount(), 4);
        EXPECT_EQ(curve.GetPoint(0), c.first);
        EXPECT_EQ(curve.GetPoint(curve.GetPointCount() - 1), c.last);
        Q2DArrayPoint flat;
        curve.ExpandAdaptive(flat, 1);
        // The end points alone can't show which way round the arc went. These arcs are quarters,
        // so a point from the middle of the list lies off both axes and its signs name the
        // quadrant.
        const CPoint mid = flat[flat.GetSize() / 2];
        EXPECT_EQ(mid.x > 0 ? 1 : -1, c.sideX);
        EXPECT_EQ(mid.y > 0 ? 1 : -1, c.sideY);
    }
}

TEST(Q2DCurves, WholeEllipseReturnsToItsStartAndClosesWithoutAnExtraLine)
{
    Q2DCurve curve;
    curve.AppendEllipse(3000, 2000, 0, 36000, 100, 200);
    const INT_PTR n = curve.GetPointCount();
    EXPECT_EQ(curve.GetPoint(0), CPoint(3100, 200));
    EXPECT_EQ(curve.GetPoint(n - 1), CPoint(3100, 200));
    // AddClose adds no point because the last one already equals the first. This relies on the arc
    // ending exactly on its start after rounding, as checked just above.
    curve.AddClose();
    EXPECT_EQ(curve.GetPointCount(), n);
    EXPECT_TRUE(curve.IsClosed());
    EXPECT_EQ(curve.GetBBox(), CRect(-2900, -1800, 3100, 2200));
}

TEST(Q2DCurves, ArcJoinsTheCurrentPointWithAStraightLine)
{
    Q2DCurve curve;
    curve.AddLine(CPoint(0, 0));  // starts the curve
    ASSERT_EQ(curve.GetPointCount(), 1);
    curve.AddLine(CPoint(500, 0));
    // The arc's start, 100 left of the centre (1000,0), is (900,0), away from the current point
    // (500,0). It is therefore added as node 2, ending a joining line, and the arc's first control
    // point follows at index 3.
    curve.AppendEllipse(100, 100, 18000, -18000, 1000, 0);  // from 9 o'clock, clockwise
    ASSERT_GE(curve.GetPointCount(), 6);
    EXPECT_EQ(curve.GetPoint(2), CPoint(900, 0));
    EXPECT_EQ(Role(curve, 2), Q2DPR_ONCURVE);
    EXPECT_EQ(Role(curve, 3), Q2DPR_LEAVE);
    EXPECT_EQ(curve.GetPoint(curve.GetPointCount() - 1), CPoint(1100, 0));
    // Clockwise from 9 o'clock goes over the top of the centre on the page (negative y).
    EXPECT_EQ(curve.GetBBox(), CRect(0, -100, 1100, 0));
}

TEST(Q2DCurves, PointListsOnEllipsesRunClockwiseFromTwelveOClock)
{
    // Here the point at angle a is (rx sin a, -ry cos a). A whole turn is divided by the count,
    // 36000 / 4 = 9000, so the start is not repeated. An arc is divided by one less, 9000 / 2 =
    // 4500, so both ends appear, and its middle point is (70.7, -35.4), rounded to (71, -35). A
    // count of one gives just the start.
    struct Case {
        const char *name;
        int start, sweep, count;
        std::vector<CPoint> expected;
    };
    const Case cases[] = {
        { "whole turn, four points", 0, 36000, 4, { { 0, -50 }, { 100, 0 }, { 0, 50 }, { -100, 0 } } },
        { "arc includes both ends", 0, 9000, 3, { { 0, -50 }, { 71, -35 }, { 100, 0 } } },
        { "negative sweep runs anticlockwise", 9000, -18000, 3, { { 100, 0 }, { 0, -50 }, { -100, 0 } } },
        { "one point", 27000, 9000, 1, { { -100, 0 } } },
        { "none", 0, 36000, 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Q2DArrayPoint pts;
        pts.Add(7, 7);  // appended after what is there
        pts.AppendEllipse(100, 50, c.start, c.sweep, c.count, 0, 0);
        // The point added beforehand accounts for the extra one and for the index i + 1 below.
        ASSERT_EQ(pts.GetSize(), static_cast<INT_PTR>(c.expected.size()) + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(pts[i + 1], c.expected[i]) << i;
    }
    // Left to the library: two degrees apart on a sizeable ellipse, both ends for an arc.
    Q2DArrayPoint whole, half;
    // A count of -1 leaves the spacing to the library. At two degrees a whole turn gives 360 / 2 =
    // 180 points, and the half turn 90 steps and so 91 points, the last at 6 o'clock.
    whole.AppendEllipse(72000, 36000, 0, 36000, -1, 0, 0);
    half.AppendEllipse(72000, 36000, 0, 18000, -1, 0, 0);
    EXPECT_EQ(whole.GetSize(), 180);
    EXPECT_EQ(half.GetSize(), 91);
    EXPECT_EQ(half[90], CPoint(0, 36000));
}

TEST(Q2DCurves, NodesCarryTheirKindAndRole)
{
    Q2DCurve curve;
    curve.AddCubic(CPoint(0, 100), CPoint(100, 100), CPoint(100, 0), Q2DNK_SYMMETRIC, Q2DNK_SMOOTH, TRUE);
    // On an empty curve the cubic starts at its first control point.
    ASSERT_EQ(curve.GetPointCount(), 4);
    // The first kind goes to the start node and its leaving control point, the second to the
    // arriving control point and the end node.
    EXPECT_EQ(curve.GetType(0), Q2DPR_ONCURVE | Q2DNK_SYMMETRIC);
    EXPECT_EQ(curve.GetType(1), Q2DPR_LEAVE | Q2DNK_SYMMETRIC);
    EXPECT_EQ(curve.GetType(2), Q2DPR_ARRIVE | Q2DNK_SMOOTH);
    EXPECT_EQ(curve.GetType(3), Q2DPR_ONCURVE | Q2DNK_SMOOTH);

    // Starting again discards the earlier points, or the node count of 3 below would be higher.
    curve.StartCurve(CPoint(0, 0));
    curve.AddCubic(CPoint(0, 100), CPoint(100, 100), CPoint(100, 0), Q2DNK_SMART, Q2DNK_SHARP, FALSE);
    curve.AddLine(CPoint(50, -50));
    // With FALSE as the last argument the existing start node stays sharp, although the control
    // point leaving it becomes smart.
    EXPECT_EQ(curve.GetType(0), Q2DPR_ONCURVE | Q2DNK_SHARP);
    EXPECT_EQ(curve.GetType(1), Q2DPR_LEAVE | Q2DNK_SMART);
    EXPECT_EQ(curve.GetOnCurveCount(), 3);
    EXPECT_FALSE(curve.IsClosed());
    curve.AddClose();
    EXPECT_TRUE(curve.IsClosed());
    // The line ended at (50,-50), so closing has to store a fourth node back at the start.
    EXPECT_EQ(curve.GetPoint(curve.GetPointCount() - 1), CPoint(0, 0));
    EXPECT_EQ(curve.GetOnCurveCount(), 4);
    // Exact bounds: the cubic's top reaches 75, not its control points' 100.
    EXPECT_EQ(curve.GetBBox(), CRect(0, -50, 100, 75));
    // The translation moves the exact bounds, so the top of 75 becomes 95 and not the 120 that the
    // control points would give.
    const Q2DLtTranslate move(10, 20);
    EXPECT_EQ(curve.GetBBox(&move), CRect(10, -30, 110, 95));
}

TEST(Q2DCurves, RectanglesAndPolylines)
{
    Q2DCurve rect;
    rect.AddRect(CRect(10, 20, 30, 40));
    EXPECT_TRUE(rect.IsClosed());
    ASSERT_EQ(rect.GetPointCount(), 5);
    EXPECT_EQ(rect.GetPoint(1), CPoint(30, 20));
    EXPECT_EQ(rect.GetPoint(4), CPoint(10, 20));

    const POINT zig[] = { { 0, 0 }, { 10, 10 }, { 20, 0 }, { 30, 10 } };
    Q2DCurve line;
    line.AddPolyline(zig, 4);
    // The rectangle joins the same curve: four points plus five make nine, with a line from
    // (30,10) to (100,100). Although its outline returns to its own first corner, the curve as a
    // whole stays open.
    line.AppendRect(CRect(100, 100, 200, 150));
    EXPECT_EQ(line.GetPointCount(), 9);
    EXPECT_EQ(line.GetPoint(4), CPoint(100, 100));
    EXPECT_EQ(line.GetPoint(8), CPoint(100, 100));
    EXPECT_FALSE(line.IsClosed());
    EXPECT_EQ(line.GetBBox(), CRect(0, 0, 200, 150));
}

TEST(Q2DCurves, CloneAndTransformLeaveTheOriginal)
{
    Q2DPolyCurve curves;
    curves.AddRect(CRect(0, 0, 100, 100));
    auto *arc = new Q2DCurve;
    // The upper half of a circle of radius 50 about the origin, which extends the square's bounds
    // to -50 on the left and top.
    arc->AppendEllipse(50, 50, 0, 18000, 0, 0);
    curves.Add(arc);
    std::unique_ptr<Q2DPolyCurve> copy(curves.Clone());
    copy->Transform(Q2DLtTranslate(1000, 0));
    EXPECT_EQ(curves.GetBBox(), CRect(-50, -50, 100, 100));
    EXPECT_EQ(copy->GetBBox(), CRect(950, -50, 1100, 100));
    const Q2DLtScale twice(2);
    // The scale applies to the bounds returned and leaves the stored points alone.
    EXPECT_EQ(curves.GetBBox(&twice, -1), CRect(-100, -100, 200, 200));
    // Emptying the original must not take the clone's curves with it, so the clone has to hold its
    // own.
    curves.DeleteAll();
    EXPECT_TRUE(curves.IsEmpty());
    EXPECT_EQ(copy->GetSize(), 2);
}

TEST(Q2DCurves, AppendPilferMovesEveryCurveAndLeavesTheSourceEmpty)
{
    Q2DPolyPolyCurve target, source;
    target.AddRect(CRect(0, 0, 1, 1));
    source.AddRect(CRect(0, 0, 2, 2));
    source.AddRect(CRect(0, 0, 3, 3));
    // Remembered to compare addresses afterwards: the target already holds one entry, so the
    // source's index 1 arrives at index 2.
    const Q2DPolyCurve *moved = source.GetAt(1);
    target.AppendPilfer(source);
    EXPECT_EQ(target.GetSize(), 3);
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_EQ(target.GetAt(2), moved);  // moved, not copied
    EXPECT_EQ(target.GetBBox(), CRect(0, 0, 3, 3));
    // An empty collection reports a zero rectangle.
    EXPECT_EQ(source.GetBBox(), CRect(0, 0, 0, 0));

    Q2DPolyCurve a, b;
    b.AddRect(CRect(5, 5, 6, 6));
    a.AppendPilfer(b);
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(Q2DCurves, OutlineKeepsClosedAndOpenCurvesApart)
{
    Q2DPolyPolyCurve all;
    auto *mixed = new Q2DPolyCurve;
    mixed->AddRect(CRect(0, 0, 100, 100));
    auto *open = new Q2DCurve;
    open->AddLine(CPoint(0, 200));
    open->AddLine(CPoint(300, 200));
    mixed->Add(open);
    mixed->Add(new Q2DCurve);  // empty curves give nothing
    all.Add(mixed);
    all.AddRect(CRect(-10, -10, 0, 0));

    Q2DOutline outline;
    // Yields one entry each for the square, the open line and the second member's rectangle, in
    // that order. The two closed shapes stay separate entries because an open one lies between
    // them.
    all.ExpandAdaptive(outline, 10);
    ASSERT_EQ(outline.GetSize(), 3);
    EXPECT_TRUE(outline.IsClosed(0));
    EXPECT_FALSE(outline.IsClosed(1));
    EXPECT_TRUE(outline.IsClosed(2));
    ASSERT_EQ(outline.GetAt(0)->GetPolygonCount(), 1);
    EXPECT_EQ(outline.GetAt(0)->GetPolygonSize(0), 5);  // four corners and the return to the first
    EXPECT_EQ(outline.GetAt(1)->GetPolygonSize(0), 2);
    EXPECT_EQ(outline.GetBBox(), CRect(-10, -10, 300, 200));
    outline.DeleteAll();
    EXPECT_EQ(outline.GetSize(), 0);
}

TEST(Q2DCurves, PolygonsBecomeCurvesAndBack)
{
    Q2DPolyPolygon polys;
    polys.Add(Q2DArrayPoint(CRect(0, 0, 10, 10)));
    const POINT tri[] = { { 20, 0 }, { 30, 10 }, { 20, 10 } };
    polys.AddPolygon(tri, 3);
    ASSERT_EQ(polys.GetPolygonCount(), 2);
    // Polygons share one run of points, and the rectangle contributes four corners, so the
    // triangle starts at 4.
    EXPECT_EQ(polys.GetPolygonStart(1), 4);

    Q2DPolyCurve curves;
    // TRUE closes the curves made from the polygons. Flattening then writes the first point again
    // at the end, which turns the triangle's three points into four.
    curves.AddCurves(polys, TRUE);
    ASSERT_EQ(curves.GetSize(), 2);
    EXPECT_TRUE(curves.GetAt(1)->IsClosed());
    Q2DPolyPolygon back;
    curves.ExpandAdaptive(back, 1);
    ASSERT_EQ(back.GetPolygonCount(), 2);
    EXPECT_EQ(back.GetPolygonSize(1), 4);  // closed: back to the first point
    Q2DArrayPoint ring;
    back.GetPolygon(1, ring);
    EXPECT_EQ(ring[3], CPoint(20, 0));
}

// A curve keeps up to eight type words in itself and more on the heap:
// growing past eight and shrinking back, word by word or in ranges, each
// point keeps its type, and copies and the archive see the same curve.
TEST(Q2DCurves, TypesStayWithTheirPointsAcrossTheSmallAndLargeForms)
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 0), Q2DNK_SMOOTH);
    std::vector<WORD> expected { WORD(Q2DPR_ONCURVE | Q2DNK_SMOOTH) };
    // Captures expected by reference, so a call compares with the list as it stands at that
    // moment. Points and type words are counted separately because they could drift apart. A
    // failed ASSERT leaves just this lambda, and the test goes on with its next step.
    const auto check = [&](const Q2DCurve &c, const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(c.GetPointCount(), INT_PTR(expected.size()));
        ASSERT_EQ(c.GetTypes().GetSize(), INT_PTR(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(c.GetType(INT_PTR(i)), expected[i]) << i;
    };
    // The curve grows through 1, 4, 7, 10 and 13 points, so the third cubic is the one that passes
    // eight. The FALSE keeps the kind of the node already there, which is why the list gains three
    // words per cubic and changes no earlier one.
    for (int k = 1; k <= 4; ++k) {
        curve.AddCubic(CPoint(k * 10, 5), CPoint(k * 10 + 5, 5), CPoint(k * 10 + 10, 0), Q2DNK_SYMMETRIC, Q2DNK_SMART, FALSE);
        expected.insert(expected.end(), { WORD(Q2DPR_LEAVE | Q2DNK_SYMMETRIC), WORD(Q2DPR_ARRIVE | Q2DNK_SMART),
                                          WORD(Q2DPR_ONCURVE | Q2DNK_SMART) });
        check(curve, "cubic added");
    }
    const Q2DCurve large(curve);
    check(large, "copied large");
    // Ranges out and back in, across eight words either way.
    Q2DCurve cut(curve);
    const std::vector<WORD> whole = expected;
    // Takes nine points from index 1 on, 13 down to 4, leaving the first node and the last cubic's
    // three points. The vector's end position is exclusive, hence 10.
    cut.RemovePoints(1, 9);
    expected.erase(expected.begin() + 1, expected.begin() + 10);
    check(cut, "cut to four");
    // The arguments are the place to insert at, the source curve, and the source's first index and
    // count.
    cut.InsertPoints(1, large, 1, 9);
    expected = whole;
    check(cut, "put back");
    EXPECT_EQ(cut.GetPoints().GetSize(), large.GetPoints().GetSize());
    for (INT_PTR i = 0; i < cut.GetPointCount(); ++i) EXPECT_EQ(cut.GetPoint(i), large.GetPoint(i));
    // A small curve assigned over a large one and back.
    Q2DCurve small;
    small.AddRect(CRect(0, 0, 10, 10));
    // Goes from thirteen words to five and back. The closed flag has to follow the assignment both
    // ways, as the rectangle is closed and the large curve is not.
    Q2DCurve swapped(large);
    swapped = small;
    EXPECT_EQ(swapped.GetTypes().GetSize(), small.GetPointCount());
    EXPECT_TRUE(swapped.IsClosed());
    swapped = large;
    check(swapped, "large again");
    EXPECT_FALSE(swapped.IsClosed());
    // Node editing moves the words with the points.
    Q2DCurve edited(large);
    // Node 3 goes with control points 2 and 4, leaving ten points. The outer control points now
    // form one cubic, so the pattern of node, leaving, arriving still repeats every three points.
    ASSERT_TRUE(edited.RemoveOnCurvePoint(3));
    EXPECT_EQ(edited.GetTypes().GetSize(), edited.GetPointCount());
    for (INT_PTR i = 0; i < edited.GetPointCount(); ++i)
        EXPECT_EQ(edited.GetType(i) & Q2DPR_MASK, i % 3 == 0 ? Q2DPR_ONCURVE : i % 3 == 1 ? Q2DPR_LEAVE : Q2DPR_ARRIVE) << i;
    // The index equal to the count is the first one out of range. The exception is thrown by
    // pointer, so it is caught by hand and released with Delete(), which EXPECT_THROW would not
    // do.
    bool refused = false;
    try {
        (void)large.GetTypes()[large.GetPointCount()];
    } catch (CException *e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

}  // namespace

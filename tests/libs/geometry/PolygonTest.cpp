// Polygon clipping, overlap removal, ring analysis and fitting curves back
// to rings.
#include "GeometryCheck.h"
#include <Q2DShapeMan.h>

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>

using namespace geomcheck;

namespace {

// The ring runs clockwise on a page whose y grows downward, which the tests below rely on:
// RingInfo reports it as clockwise, and the clockwise rule keeps its inside. A test that needs the
// other direction reverses the points or lists them itself.
Q2DArrayPoint Square(int left, int top, int size)
{
    return Q2DArrayPoint(CRect(left, top, left + size, top + size));
}

// The rings keep the order of the list, so a test can match the results of GetRingInfo to its
// rings by index.
Q2DPolyPolygon Rings(std::initializer_list<Q2DArrayPoint> rings)
{
    Q2DPolyPolygon polys;
    for (const Q2DArrayPoint &ring : rings)
        polys.Add(ring);
    return polys;
}

// Area under the even-odd rule: outer rings count, holes take away.
double Area(const Q2DPolyPolygon &polys)
{
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(polys, info);
    // The depth alone decides the sign: fabs takes the ring's direction out of the sum. A 100
    // square with a 50 square hole gives 10000 - 2500 = 7500, whichever way either ring runs.
    double area = 0;
    for (const auto &ring : info)
        area += (ring.depth % 2 == 0 ? 1 : -1) * std::fabs(ring.area);
    return area;
}

// The ring count includes holes, so a square with a hole punched in it is two rings. The area is
// the net area that Area() works out.
struct ClipCase {
    const char *name;
    int op;
    Q2DPolyPolygon subject, clip;
    int rings;
    double area;
};

TEST(PolygonClip, OperationsOnSquares)
{
    const Q2DPolyPolygon a = Rings({ Square(0, 0, 100) });
    const Q2DPolyPolygon b = Rings({ Square(50, 50, 100) });
    const Q2DPolyPolygon apart = Rings({ Square(1000, 0, 10) });
    const Q2DPolyPolygon inner = Rings({ Square(25, 25, 50) });
    // The squares a and b share a 50 by 50 corner, so their union is 10000 + 10000 - 2500 = 17500,
    // their difference 7500 and their intersection 2500. In the even-odd case only the 10 by 10
    // clip square is left, hence an area of 100.
    const ClipCase cases[] = {
        { "union of overlapping squares", Q2DShapeMan::ClipUnion, a, b, 1, 17500 },
        { "difference", Q2DShapeMan::ClipDifference, a, b, 1, 7500 },
        { "intersection", Q2DShapeMan::ClipIntersection, a, b, 1, 2500 },
        { "union of apart squares", Q2DShapeMan::ClipUnion, a, apart, 2, 10100 },
        { "intersection of apart squares", Q2DShapeMan::ClipIntersection, a, apart, 0, 0 },
        { "a hole punched", Q2DShapeMan::ClipDifference, a, inner, 2, 7500 },
        { "empty clip", Q2DShapeMan::ClipUnion, a, Q2DPolyPolygon(), 1, 10000 },
        // A ring given twice is read even-odd: it cancels out.
        { "even-odd subject", Q2DShapeMan::ClipUnion, Rings({ Square(0, 0, 100), Square(0, 0, 100) }), apart, 1, 100 },
    };
    for (const ClipCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The result starts with a stray ring, so an operation that added to its output instead of
        // replacing it would show as one ring too many, even where no ring is expected.
        Q2DPolyPolygon result = Rings({ Square(-5, -5, 1) });
        ASSERT_TRUE(Q2DShapeMan::GpcPolygonClip(c.subject, c.clip, result, c.op));
        EXPECT_EQ(result.GetPolygonCount(), c.rings);
        EXPECT_DOUBLE_EQ(Area(result), c.area);
    }
}

TEST(PolygonClip, UnknownOperationFailsAndEmptiesResult)
{
    // The result holds a ring before the first refused call, so finding it empty afterwards shows
    // that the failure cleared it.
    Q2DPolyPolygon result = Rings({ Square(0, 0, 10) });
    for (int op : { -1, 4, 99 }) {
        EXPECT_FALSE(Q2DShapeMan::GpcPolygonClip(Rings({ Square(0, 0, 10) }), Rings({ Square(5, 5, 10) }), result, op));
        EXPECT_TRUE(result.IsEmpty());
    }
}

TEST(PolygonClip, ResultRingsRunClockwiseOutsideAndBackInHoles)
{
    // The subject is given anticlockwise: the result's orientation is the
    // library's, not the input's.
    Q2DArrayPoint backwards;
    // Down the left side first, then along the bottom: anticlockwise with y growing downward.
    for (const CPoint p : { CPoint(0, 0), CPoint(0, 100), CPoint(100, 100), CPoint(100, 0) })
        backwards.Add(p);
    Q2DPolyPolygon result;
    ASSERT_TRUE(Q2DShapeMan::GpcPolygonClip(Rings({ backwards }), Rings({ Square(25, 25, 50) }), result,
                                            Q2DShapeMan::ClipDifference));
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(result, info);
    ASSERT_EQ(info.size(), 2u);
    // Direction and sign must agree with the depth both ways: the outer ring at depth 0 is
    // clockwise with a positive area, the hole at depth 1 anticlockwise with an area that is not
    // positive.
    for (const auto &ring : info) {
        EXPECT_EQ(ring.clockwise, ring.depth == 0);
        EXPECT_EQ(ring.area > 0, ring.depth == 0);
    }
}

TEST(PolygonClip, RingInfoCountsEnclosingRings)
{
    // Nested squares 0 ⊃ 1 ⊃ 2, and one beside them touching ring 0's edge.
    const Q2DPolyPolygon polys = Rings({ Square(0, 0, 300), Square(50, 50, 200), Square(100, 100, 50),
                                         Square(300, 0, 100) });
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(polys, info);
    ASSERT_EQ(info.size(), 4u);
    // The last square shares part of the edge x = 300 with ring 0 but lies outside it, and
    // touching does not count as enclosing, so its depth is 0.
    const int depths[] = { 0, 1, 2, 0 };
    for (size_t i = 0; i < info.size(); ++i) {
        EXPECT_EQ(info[i].depth, depths[i]) << i;
        EXPECT_TRUE(info[i].clockwise) << i;
    }
    EXPECT_DOUBLE_EQ(info[0].area, 90000);
}

TEST(PolygonClip, SelfOverlapRemovalSplitsABowTie)
{
    // The two diagonals cross at (50, 50), leaving two triangles of base 100 and height 50. Each
    // has an area of 2500, which makes the 5000 expected below.
    Q2DArrayPoint bowTie;
    for (const CPoint p : { CPoint(0, 0), CPoint(100, 100), CPoint(100, 0), CPoint(0, 100) })
        bowTie.Add(p);
    Q2DPolyPolygon result;
    ASSERT_TRUE(Q2DShapeMan::RemoveSelfOverlap(Rings({ bowTie }), result));
    EXPECT_EQ(result.GetPolygonCount(), 2);
    EXPECT_DOUBLE_EQ(Area(result), 5000);
    std::vector<Q2DShapeMan::RingInfo> info;
    Q2DShapeMan::GetRingInfo(result, info);
    // The input runs round its two lobes in opposite directions, yet both must come out clockwise
    // as outer rings.
    for (const auto &ring : info)
        EXPECT_TRUE(ring.clockwise);
}

TEST(PolygonClip, TheClockwiseRuleKeepsOnlyWhatRingsWindClockwiseAround)
{
    // A bow tie has one clockwise lobe and one the other way; a square run
    // anticlockwise inside a clockwise one is a hole.
    Q2DArrayPoint bowTie;
    for (const CPoint p : { CPoint(0, 0), CPoint(100, 100), CPoint(100, 0), CPoint(0, 100) })
        bowTie.Add(p);
    // The left lobe, by way of (0, 100) and (0, 0), is the clockwise one, so a single triangle of
    // 2500 is left.
    Q2DPolyPolygon result;
    ASSERT_TRUE(Q2DShapeMan::RemoveSelfOverlap(Rings({ bowTie }), result, Q2DShapeMan::FillClockwise));
    EXPECT_EQ(result.GetPolygonCount(), 1);
    EXPECT_DOUBLE_EQ(Area(result), 2500);

    Q2DArrayPoint hole = Square(100, 100, 50);
    // Reversing the points in place turns the clockwise square anticlockwise. Inside the large
    // square the two windings cancel, so its 2500 is taken away.
    std::reverse(hole.GetData(), hole.GetData() + hole.GetSize());
    ASSERT_TRUE(Q2DShapeMan::RemoveSelfOverlap(Rings({ Square(0, 0, 300), hole }), result, Q2DShapeMan::FillClockwise));
    EXPECT_DOUBLE_EQ(Area(result), 90000 - 2500);
    // Alone, the anticlockwise square encloses nothing.
    ASSERT_TRUE(Q2DShapeMan::RemoveSelfOverlap(Rings({ hole }), result, Q2DShapeMan::FillClockwise));
    EXPECT_EQ(result.GetPolygonCount(), 0);
}

TEST(PolygonClip, CleanPointsDropsRepeatsAndStraightMiddles)
{
    // A tolerance of -1 drops only repeats and leaves points in line alone; 0 also drops a point
    // exactly on the line between its neighbours, and 1 drops (5, 1), one unit off it. With closed
    // set, the join of last and first point is checked too, so even the first point can go, as (5,
    // 0) does.
    struct Case {
        const char *name;
        std::vector<CPoint> in;
        int tolerance;
        BOOL closed;
        std::vector<CPoint> out;
    } cases[] = {
        { "repeats", { { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 10 } }, -1, FALSE, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "ring end on start", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 0 } }, -1, TRUE, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "collinear kept without tolerance", { { 0, 0 }, { 5, 0 }, { 10, 0 } }, -1, FALSE, { { 0, 0 }, { 5, 0 }, { 10, 0 } } },
        { "collinear dropped", { { 0, 0 }, { 5, 1 }, { 10, 0 }, { 10, 10 } }, 1, FALSE, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "open ends stay", { { 0, 0 }, { 10, 0 } }, 1, FALSE, { { 0, 0 }, { 10, 0 } } },
        { "ring corner on a side", { { 5, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } }, 0, TRUE,
          { { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Q2DArrayPoint pts;
        for (const CPoint &p : c.in)
            pts.Add(p);
        Q2DShapeMan::CleanPoints(pts, c.tolerance, c.closed);
        // The sizes must match before the loop indexes pts by the expected points.
        ASSERT_EQ(pts.GetSize(), INT_PTR(c.out.size()));
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(pts[INT_PTR(i)], c.out[i]) << i;
    }
}

// Flattening to half a unit adds little to the distances measured, next to the fit's tolerance of
// 100.
std::vector<Pt> Flatten(const Q2DCurve &curve)
{
    Q2DArrayPoint pts;
    curve.ExpandAdaptive(pts, 0.5);
    return ToPts(pts);
}

TEST(PolygonClip, FittedCircleStaysWithinTolerance)
{
    const double r = 100000;
    Q2DArrayPoint pts;
    pts.AppendEllipse(int(r), int(r), 0, 36000, 360, 0, 0);
    Q2DCurve curve;
    Q2DShapeMan::FitBezier(curve, pts, 100, TRUE);
    EXPECT_TRUE(curve.IsClosed());
    // Far fewer nodes than points, and every node smooth.
    EXPECT_LT(curve.GetOnCurveCount(), 40);
    EXPECT_GE(curve.GetOnCurveCount(), 4);
    const std::vector<Pt> fitted = Flatten(curve);
    double worst = 0;
    // The circle is centred on the origin, so hypot gives a point's radius directly, and its
    // difference from r is the error, inward or outward.
    for (const Pt &p : fitted)
        worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - r));
    // The points are within a unit of the circle; the fit within its tolerance.
    EXPECT_LE(worst, 101);
}

TEST(PolygonClip, FittedSquareKeepsSharpCornersAndStraightSides)
{
    Q2DCurve curve;
    Q2DShapeMan::FitBezier(curve, Square(0, 0, 72000), 100, TRUE);
    EXPECT_EQ(curve.GetOnCurveCount(), 5);  // four corners and the closing node on the first
    // As many points as on-curve nodes means there are no control points: each side is a straight
    // line.
    EXPECT_EQ(curve.GetPointCount(), 5);
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        EXPECT_EQ(curve.GetType(i) & Q2DNK_MASK, Q2DNK_SHARP) << i;
    EXPECT_EQ(curve.GetBBox(), CRect(0, 0, 72000, 72000));
}

TEST(PolygonClip, FitPolygonsSmoothsLargeRingsAndKeepsSmallOnesStraight)
{
    Q2DArrayPoint circle;
    circle.AppendEllipse(50000, 50000, 0, 36000, 180, 0, 0);
    Q2DArrayPoint smallCircle;
    smallCircle.AppendEllipse(3000, 3000, 0, 36000, 24, 100000, 0);
    Q2DArrayPoint sliver;  // two distinct points only: no curve
    for (const CPoint p : { CPoint(0, 0), CPoint(10, 0), CPoint(0, 0) })
        sliver.Add(p);
    Q2DPolyCurve target;
    // The circles are 100000 and 6000 across, so the limit of 7200 falls between them. The sliver
    // yields no curve, which leaves two in the target, in the order of their rings.
    Q2DShapeMan::FitPolygons(Rings({ circle, smallCircle, sliver }), target, 100, 7200);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_LT(target[0]->GetOnCurveCount(), 30);
    bool anyCubic = false;
    for (INT_PTR i = 0; i < target[0]->GetPointCount(); ++i)
        anyCubic |= (target[0]->GetType(i) & Q2DPR_MASK) == Q2DPR_LEAVE;
    EXPECT_TRUE(anyCubic);
    // The small ring is a polyline through its points.
    EXPECT_EQ(target[1]->GetPointCount(), target[1]->GetOnCurveCount());
    // The 24 steps round the small circle give 24 nodes, and the closing node on the first makes
    // 25.
    EXPECT_EQ(target[1]->GetOnCurveCount(), 25);
    EXPECT_TRUE(target[1]->IsClosed());
}

} // namespace

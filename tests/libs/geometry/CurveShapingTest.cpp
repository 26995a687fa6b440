// Shaping curves node by node and fitting drawn paths: kinds, partner
// handles, smart handles, neighbourhoods, cleaning and the tolerance fit.
#include <Quarn2D.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Nodes (0,0) -> cubic -> (3000,0) -> cubic -> (6000,0), the middle node of
// the given kind.
Q2DCurve TwoCubics(int middleKind)
{
    Q2DCurve c;
    c.StartCurve(CPoint(0, 0));
    c.AddCubic(CPoint(1000, -1000), CPoint(2000, -1000), CPoint(3000, 0), Q2DNK_SHARP, middleKind, FALSE);
    c.AddCubic(CPoint(4000, 1000), CPoint(5000, 1000), CPoint(6000, 0), middleKind, Q2DNK_SHARP, FALSE);
    return c;
}

// A closed square of straight sides, its closing node stored.
Q2DCurve Square()
{
    Q2DCurve c;
    c.StartCurve(CPoint(0, 0));
    c.AddLine(CPoint(1000, 0));
    c.AddLine(CPoint(1000, 1000));
    c.AddLine(CPoint(0, 1000));
    c.AddClose();
    return c;
}

double Distance(const CPoint &a, const CPoint &b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

}  // namespace

TEST(CurveShaping, MovingAControlPointKeepsItsPartnerByTheNodeKind)
{
    struct Case {
        int kind;
        CPoint partner;  // where the arriving control point (index 2) ends
    };
    // Leaving control point 4 moves from (4000,1000) to (3000,2000).
    const Case cases[] = {
        { Q2DNK_SHARP, CPoint(2000, -1000) },
        { Q2DNK_SYMMETRIC, CPoint(3000, -2000) },
        // Smooth: in line on the other side, its length (about 1414) kept.
        { Q2DNK_SMOOTH, CPoint(3000, -1414) },
    };
    for (const Case &c : cases) {
        Q2DCurve curve = TwoCubics(c.kind);
        curve.SetPoint(4, CPoint(3000, 2000));
        EXPECT_EQ(curve.GetPoint(4), CPoint(3000, 2000)) << c.kind;
        EXPECT_EQ(curve.GetPoint(2), c.partner) << c.kind;
    }
}

TEST(CurveShaping, MovingANodeCarriesItsHandlesAndItsClosingTwin)
{
    Q2DCurve curve = TwoCubics(Q2DNK_SMOOTH);
    curve.SetPoint(3, CPoint(3100, 50));
    EXPECT_EQ(curve.GetPoint(2), CPoint(2100, -950));
    EXPECT_EQ(curve.GetPoint(4), CPoint(4100, 1050));
    EXPECT_EQ(curve.GetPoint(1), CPoint(1000, -1000));

    Q2DCurve square = Square();
    square.SetPoint(0, CPoint(-10, -20));
    EXPECT_EQ(square.GetPoint(0), CPoint(-10, -20));
    EXPECT_EQ(square.GetPoint(square.GetPointCount() - 1), CPoint(-10, -20));
}

TEST(CurveShaping, ChangingANodeKindChangesItsControlPointsToo)
{
    Q2DCurve curve = TwoCubics(Q2DNK_SHARP);
    curve.ChangeOnCurveType(3, Q2DNK_SMART);
    for (INT_PTR i : { 2, 3, 4 }) EXPECT_EQ(curve.GetPointMoveType(i), Q2DNK_SMART) << i;
    EXPECT_EQ(curve.GetType(2) & Q2DPR_MASK, Q2DPR_ARRIVE);
    EXPECT_EQ(curve.GetType(4) & Q2DPR_MASK, Q2DPR_LEAVE);
    EXPECT_EQ(curve.GetPointMoveType(1), Q2DNK_SHARP);
    EXPECT_EQ(curve.GetPointMoveType(99), 0);
    // Not a node: nothing changes.
    curve.ChangeOnCurveType(1, Q2DNK_SYMMETRIC);
    EXPECT_EQ(curve.GetPointMoveType(1), Q2DNK_SHARP);
}

TEST(CurveShaping, ControlPointsOfAStraightSegmentLieAtThirds)
{
    CPoint c1, c2;
    Q2DCurve::GenControlPoints(CPoint(0, 0), CPoint(300, -600), c1, c2);
    EXPECT_EQ(c1, CPoint(100, -200));
    EXPECT_EQ(c2, CPoint(200, -400));
}

TEST(CurveShaping, SmartHandlesFollowTheNeighbourChord)
{
    // Nodes (0,0), (3000,3000), (6000,0), all smart.
    Q2DCurve c;
    c.StartCurve(CPoint(0, 0), Q2DNK_SMART);
    c.AddCubic(CPoint(0, 0), CPoint(0, 0), CPoint(3000, 3000), Q2DNK_SMART, Q2DNK_SMART, FALSE);
    c.AddCubic(CPoint(0, 0), CPoint(0, 0), CPoint(6000, 0), Q2DNK_SMART, Q2DNK_SMART, FALSE);
    c.UpdateSmartPoints();
    // The middle node's handles are horizontal (the chord from the first to
    // the last node), a third of each neighbour's distance (4243 / 3) away.
    EXPECT_EQ(c.GetPoint(2), CPoint(3000 - 1414, 3000));
    EXPECT_EQ(c.GetPoint(4), CPoint(3000 + 1414, 3000));
    // Open ends point a third of the way to their neighbour.
    EXPECT_EQ(c.GetPoint(1), CPoint(1000, 1000));
    EXPECT_EQ(c.GetPoint(5), CPoint(5000, 1000));
    // Without the ends, they stay where they are.
    c.SetPoint(1, CPoint(7, 7));
    c.UpdateSmartPoints(FALSE);
    EXPECT_EQ(c.GetPoint(1), CPoint(7, 7));
    // A sharp control point is never placed.
    Q2DCurve sharp = TwoCubics(Q2DNK_SHARP);
    Q2DCurve before = sharp;
    sharp.UpdateSmartPoints();
    for (INT_PTR i = 0; i < sharp.GetPointCount(); ++i) EXPECT_EQ(sharp.GetPoint(i), before.GetPoint(i));
}

TEST(CurveShaping, TheNeighbourhoodOfANodeNamesItsPointsInTheWholeCurve)
{
    struct Case {
        const char *what;
        Q2DCurve curve;
        INT_PTR node;
        std::vector<INT_PTR> indexes;
        INT_PTR at;
    };
    const Case cases[] = {
        { "middle of two cubics", TwoCubics(Q2DNK_SMOOTH), 3, { 0, 1, 2, 3, 4, 5, 6 }, 3 },
        { "first node of an open curve", TwoCubics(Q2DNK_SMOOTH), 0, { 0, 1, 2, 3 }, 0 },
        { "last node of an open curve", TwoCubics(Q2DNK_SMOOTH), 6, { 3, 4, 5, 6 }, 3 },
        { "first node of a closed curve", Square(), 0, { 3, 0, 1 }, 1 },
        { "the stored closing node", Square(), 4, { 3, 4, 1 }, 1 },
        { "a corner of a closed curve", Square(), 2, { 1, 2, 3 }, 1 },
        { "no node", TwoCubics(Q2DNK_SMOOTH), 1, {}, -1 },
    };
    for (const Case &c : cases) {
        Q2DCurve out;
        CArray<INT_PTR> indexes;
        EXPECT_EQ(c.curve.GetNeighbors(c.node, out, &indexes), c.at) << c.what;
        ASSERT_EQ(indexes.GetSize(), INT_PTR(c.indexes.size())) << c.what;
        for (INT_PTR i = 0; i < indexes.GetSize(); ++i) {
            EXPECT_EQ(indexes[i], c.indexes[size_t(i)]) << c.what;
            EXPECT_EQ(out.GetPoint(i), c.curve.GetPoint(indexes[i])) << c.what;
        }
        EXPECT_FALSE(out.IsClosed()) << c.what;
        if (out.GetPointCount() > 0) { EXPECT_EQ(out.GetType(0) & Q2DPR_MASK, Q2DPR_ONCURVE) << c.what; }
    }
}

TEST(CurveShaping, CleaningDropsPointsTooNearTheLastKeptOne)
{
    struct Case {
        std::vector<CPoint> in;
        std::vector<CPoint> out;
    };
    const Case cases[] = {
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 10, 0 }, { 11, 0 }, { 20, 0 } }, { { 0, 0 }, { 10, 0 }, { 20, 0 } } },
        // The last point stays, replacing a kept point that is too near.
        { { { 0, 0 }, { 10, 0 }, { 12, 0 } }, { { 0, 0 }, { 12, 0 } } },
        { { { 0, 0 }, { 1, 1 } }, { { 0, 0 }, { 1, 1 } } },
        { { { 5, 5 }, { 5, 5 }, { 5, 5 } }, { { 5, 5 } } },
    };
    for (const Case &c : cases) {
        Q2DArrayPoint pts;
        for (const CPoint &p : c.in) pts.Add(p);
        Q2DGeometry::Clean(pts, 3);
        if (c.in.size() < 3) continue;  // too short to clean
        ASSERT_EQ(pts.GetSize(), INT_PTR(c.out.size()));
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(pts[INT_PTR(i)], c.out[i]);
    }
}

namespace {

// A quarter circle of radius r sampled at n points, then a straight run.
Q2DArrayPoint ArcThenLine(int r, int n)
{
    Q2DArrayPoint pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 3.14159265358979 / 2 * i / n;
        pts.Add(int(std::lround(r * std::cos(a))), int(std::lround(-r * std::sin(a))));
    }
    for (int i = 1; i <= n; ++i) pts.Add(-r * i / n, -r);
    return pts;
}

// The largest distance from any input point to the fitted curve.
double WorstDistance(const Q2DCurve &curve, const Q2DArrayPoint &pts)
{
    double worst = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        CPoint nearest;
        if (!curve.HitTest(pts[i], 1 << 30, nullptr, nullptr, &nearest)) return 1e9;
        worst = std::max(worst, Distance(nearest, pts[i]));
    }
    return worst;
}

}  // namespace

TEST(CurveFitting, TheFitStaysWithinTheToleranceWithFewerNodesWhenLooser)
{
    const Q2DArrayPoint pts = ArcThenLine(10000, 200);
    INT_PTR previousNodes = 1 << 30;
    for (const double tolerance : { 5.0, 40.0, 300.0 }) {
        Q2DCurve curve;
        Q2DGeometry::FitCurve(curve, pts, FALSE, FALSE, tolerance, 0);
        EXPECT_EQ(curve.GetPoint(0), pts[0]);
        EXPECT_EQ(curve.GetPoint(curve.GetPointCount() - 1), pts[pts.GetSize() - 1]);
        // Rounding control points to whole units adds a little.
        EXPECT_LE(WorstDistance(curve, pts), tolerance + 2) << tolerance;
        EXPECT_LE(curve.GetOnCurveCount(), previousNodes) << tolerance;
        previousNodes = curve.GetOnCurveCount();
        EXPECT_FALSE(curve.IsClosed());
    }
}

TEST(CurveFitting, SegmentsAreNoLongerThanTheLimit)
{
    Q2DArrayPoint pts;
    for (int i = 0; i <= 100; ++i) pts.Add(i * 100, 0);
    Q2DCurve curve;
    Q2DGeometry::FitCurve(curve, pts, FALSE, FALSE, 50, 2500);
    // 10000 units of path in pieces of at most 2500: at least four segments.
    EXPECT_GE(curve.GetOnCurveCount(), 5);
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        if (curve.IsOnCurve(i) && i > 0) { EXPECT_LE(curve.GetPoint(i).x - curve.GetPoint(i - 3).x, 2500); }
}

TEST(CurveFitting, CornersAreKeptOnlyWhenAsked)
{
    // An L: right, then down.
    Q2DArrayPoint pts;
    for (int i = 0; i <= 50; ++i) pts.Add(i * 200, 0);
    for (int i = 1; i <= 50; ++i) pts.Add(10000, i * 200);
    auto hasSharpNodeAtCorner = [&](BOOL corners) {
        Q2DCurve curve;
        Q2DGeometry::FitCurve(curve, pts, FALSE, corners, 100, 0);
        for (INT_PTR i = 1; i + 1 < curve.GetPointCount(); ++i)
            if (curve.IsOnCurve(i) && curve.GetPoint(i) == CPoint(10000, 0))
                return curve.GetPointMoveType(i) == Q2DNK_SHARP;
        return false;
    };
    EXPECT_TRUE(hasSharpNodeAtCorner(TRUE));
    EXPECT_FALSE(hasSharpNodeAtCorner(FALSE));
}

TEST(CurveFitting, ClosedAndDegeneratePaths)
{
    Q2DArrayPoint loop;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * 3.14159265358979 * i / 100;
        loop.Add(int(std::lround(5000 * std::cos(a))), int(std::lround(5000 * std::sin(a))));
    }
    Q2DCurve curve;
    Q2DGeometry::FitCurve(curve, loop, TRUE, FALSE, 20, 0);
    EXPECT_TRUE(curve.IsClosed());
    EXPECT_EQ(curve.GetPoint(0), curve.GetPoint(curve.GetPointCount() - 1));
    EXPECT_EQ(curve.GetPointMoveType(0), Q2DNK_SMOOTH);
    EXPECT_LE(WorstDistance(curve, loop), 22);

    Q2DArrayPoint same;
    for (int i = 0; i < 5; ++i) same.Add(7, 7);
    Q2DGeometry::FitCurve(curve, same, FALSE, FALSE, 10, 0);
    EXPECT_EQ(curve.GetPointCount(), 1);
    Q2DGeometry::FitCurve(curve, Q2DArrayPoint(), FALSE, FALSE, 10, 0);
    EXPECT_TRUE(curve.IsEmpty());
    Q2DArrayPoint two;
    two.Add(0, 0);
    two.Add(300, 0);
    Q2DGeometry::FitCurve(curve, two, FALSE, FALSE, 0, 0);
    EXPECT_EQ(curve.GetOnCurveCount(), 2);
}

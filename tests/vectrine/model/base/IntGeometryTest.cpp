// Integer geometry: angles between points, segment crossings and clipping,
// and the hit tests on multi-polylines, with their tie rules; the distance of
// a point from a segment, which answers by the nearest point of the segment.
#include "model/base/IntGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(IntGeometry, AngleBetweenPointsRunsFromZeroAndTurnsOneWay)
{
    const CPoint c(100, 100);
    const struct {
        CPoint p1, p2;
        int angle;
    } cases[] = {
        { { 200, 100 }, { 300, 100 }, 0 },      // same direction
        { { 200, 100 }, { 0, 100 }, 18000 },    // opposite
        { { 100, 100 }, { 300, 100 }, 0 },      // a point on the centre
        { { 200, 100 }, { 100, 100 }, 0 },
        { { 200, 100 }, { 100, 0 }, 9000 },     // up the page is the positive turn
        { { 200, 100 }, { 100, 200 }, 27000 },  // down is three quarters
        { { 200, 100 }, { 200, 0 }, 4500 },
    };
    for (const auto& t : cases)
        EXPECT_EQ(AngleBetweenPoints(t.p1, c, t.p2), t.angle) << t.p2.x << "," << t.p2.y;
}

TEST(IntGeometry, VectorAngleAndDistance)
{
    EXPECT_DOUBLE_EQ(VectorAngle(5, 5, 5, 5), 0.0);
    EXPECT_DOUBLE_EQ(VectorAngle(10, 0, 0, 0), 0.0);
    EXPECT_NEAR(VectorAngle(0, -10, 0, 0), M_PI / 2, 1e-12);      // dy < 0: a itself
    EXPECT_NEAR(VectorAngle(0, 10, 0, 0), 3 * M_PI / 2, 1e-12);   // dy > 0: 2 pi - a
    EXPECT_EQ(IntDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(IntDistance(0, 0, 1, 1), 1);                         // truncated
    EXPECT_EQ(IntDistance(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX); // held in range
}

TEST(IntGeometry, SegmentsCrossAtTheNearestPointOrNotAtAll)
{
    CPoint at;
    EXPECT_TRUE(IntersectSegments(at, { 0, 0, 100, 100 }, { 0, 100, 100, 0 }));
    EXPECT_EQ(at, CPoint(50, 50));
    // Touching at an end point.
    EXPECT_TRUE(IntersectSegments(at, { 0, 0, 100, 0 }, { 100, 0, 100, 100 }));
    EXPECT_EQ(at, CPoint(100, 0));
    // Collinear and overlapping: parallel, no answer.
    EXPECT_FALSE(IntersectSegments(at, { 0, 0, 100, 0 }, { 50, 0, 150, 0 }));
    // Boxes that overlap but segments that miss.
    EXPECT_FALSE(IntersectSegments(at, { 0, 0, 100, 100 }, { 60, 0, 100, 30 }));
    // The step along b from its start rounds to the nearest, halves away
    // from zero: (0.5, 0.5) from (0, -1) gives (1, 0).
    EXPECT_TRUE(IntersectSegments(at, { 0, 0, 1, -1 }, { 0, -1, 1, 0 }));
    EXPECT_EQ(at, CPoint(1, 0));
    EXPECT_TRUE(IntersectSegments(at, { 0, 0, -1, 1 }, { 0, 1, -1, 0 }));
    EXPECT_EQ(at, CPoint(-1, 0));
}

TEST(IntGeometry, ClipSegmentStartAnswersWhetherTheSegmentMeetsTheRectangle)
{
    const CRect rect(0, 0, 100, 100);
    IntSegment out;
    // One end inside: nothing moves.
    EXPECT_TRUE(ClipSegmentStart(&out, { -50, 50, 50, 50 }, rect));
    EXPECT_EQ(out.x1, -50);
    // Both outside, crossing: the first end lands on the edge it lay beyond.
    EXPECT_TRUE(ClipSegmentStart(&out, { 50, -50, 50, 150 }, rect));
    EXPECT_EQ(CPoint(out.x1, out.y1), CPoint(50, 0));
    EXPECT_EQ(CPoint(out.x2, out.y2), CPoint(50, 150));
    // Beyond the same edge, and passing a corner outside.
    EXPECT_FALSE(ClipSegmentStart(nullptr, { -10, -10, 200, -1 }, rect));
    EXPECT_FALSE(ClipSegmentStart(nullptr, { -30, 10, 10, -30 }, rect));
    // Edges count as inside.
    EXPECT_TRUE(ClipSegmentStart(nullptr, { -10, 100, 200, 100 }, rect));
}

TEST(IntGeometry, PolylinesAreOpenAndCountEvenOdd)
{
    // A square closed by repeating its first point, and a stroke inside it.
    const POINT points[] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 }, { 40, 40 }, { 60, 40 } };
    const int counts[] = { 5, 2 };
    std::vector<int> crossings;
    ScanlineCrossings(crossings, 50, points, counts, 2);
    EXPECT_EQ(crossings, (std::vector<int> { 0, 100 }));
    EXPECT_TRUE(PointInPolylines(50, 50, points, counts, 2));
    EXPECT_FALSE(PointInPolylines(150, 50, points, counts, 2));
    // A point on a crossing counts as right of it.
    EXPECT_TRUE(PointInPolylines(0, 50, points, counts, 2));
    EXPECT_FALSE(PointInPolylines(-1, 50, points, counts, 2));
    // The last point is not joined to the first.
    const POINT open[] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    const int openCount[] = { 4 };
    EXPECT_FALSE(PointInPolylines(50, 50, open, openCount, 1));
    // Hit squares: the inner stroke, the outline, and nothing between them.
    EXPECT_TRUE(PolylinesHitSquare(50, 42, 3, points, counts, 2));
    EXPECT_TRUE(PolylinesHitSquare(98, 50, 3, points, counts, 2));
    EXPECT_FALSE(PolylinesHitSquare(80, 80, 3, points, counts, 2));
    MultiPolyline shape { { std::begin(points), std::end(points) }, { 5, 2 } };
    EXPECT_TRUE(ShapeContainsPoint(50, 50, shape));
    EXPECT_TRUE(ShapeOutlineHit(101, 50, shape, 2));
}

TEST(IntGeometry, PointNearSegmentMeasuresToTheNearestPointOfTheSegment)
{
    const struct {
        CPoint p;
        IntSegment s;
        int tolerance;
        bool isNear;
    } cases[] = {
        { { 50, 5 }, { 0, 0, 100, 0 }, 5, true },        // beside a horizontal segment
        { { 50, 6 }, { 0, 0, 100, 0 }, 5, false },       // the tolerance counts for it
        { { 7, 50 }, { 0, 0, 0, 100 }, 5, false },       // and for a vertical one
        { { 3, 50 }, { 0, 0, 0, 100 }, 5, true },
        { { 300, 0 }, { 0, 0, 100, 0 }, 5, false },      // on the line beyond the end
        { { 103, 4 }, { 0, 0, 100, 0 }, 5, true },       // near the end point
        { { 500, 500 }, { 10, 10, 10, 10 }, 5, false },  // a segment without length
        { { 13, 14 }, { 10, 10, 10, 10 }, 5, true },
        { { 50, 57 }, { 0, 0, 100, 100 }, 5, true },     // a long slanted segment
        { { 50, 58 }, { 0, 0, 100, 100 }, 5, false },
        { { 0, 0 }, { 0, 0, 100, 0 }, 0, true },         // the first end itself
        { { 0, 0 }, { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX }, 1, true },
    };
    for (const auto& t : cases)
        EXPECT_EQ(PointNearSegment(t.p.x, t.p.y, t.s, t.tolerance), t.isNear)
            << t.p.x << "," << t.p.y << " to " << t.s.x1 << "," << t.s.y1 << "-" << t.s.x2 << "," << t.s.y2;
}

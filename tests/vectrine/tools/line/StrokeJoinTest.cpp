// Splicing a stroke into a line: the stretch between the stroke's ends is
// replaced, a stroke against the line's direction is turned first, and on
// a closed line the shorter way round through the start is taken when the
// ends lie far apart.
#include "tools/line/StrokeJoin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Q2DCurve Polyline(const std::vector<CPoint>& points, bool closed = false)
{
    Q2DCurve curve;
    for (const CPoint& p : points)
        curve.AddLine(p);
    if (closed)
        curve.AddClose();
    return curve;
}

std::vector<CPoint> PointsOf(const Q2DCurve& curve)
{
    std::vector<CPoint> points;
    for (INT_PTR i = 0; i < curve.GetPointCount(); ++i)
        points.push_back(curve.GetPoint(i));
    return points;
}

} // namespace

TEST(StrokeJoin, TheStrokeReplacesTheStretchBetweenItsEnds)
{
    struct Case {
        const char* what;
        Q2DCurve target;
        Q2DCurve stroke;
        std::vector<CPoint> result;
        bool closed;
    };
    const Case cases[] = {
        { "along the line's direction", Polyline({ { 0, 0 }, { 1000, 0 }, { 2000, 0 } }),
          Polyline({ { 300, 0 }, { 500, -400 }, { 1600, 0 } }),
          { { 0, 0 }, { 300, 0 }, { 500, -400 }, { 1600, 0 }, { 2000, 0 } }, false },
        { "against it: the stroke is turned", Polyline({ { 0, 0 }, { 1000, 0 }, { 2000, 0 } }),
          Polyline({ { 1600, 0 }, { 500, -400 }, { 300, 0 } }),
          { { 0, 0 }, { 300, 0 }, { 500, -400 }, { 1600, 0 }, { 2000, 0 } }, false },
        { "both ends on one segment", Polyline({ { 0, 0 }, { 2000, 0 } }),
          Polyline({ { 500, 0 }, { 1000, 300 }, { 1500, 0 } }),
          { { 0, 0 }, { 500, 0 }, { 1000, 300 }, { 1500, 0 }, { 2000, 0 } }, false },
        { "ends drawn a little off the line land on it", Polyline({ { 0, 0 }, { 2000, 0 } }),
          Polyline({ { 500, 8 }, { 1000, 300 }, { 1500, -6 } }),
          { { 0, 0 }, { 500, 0 }, { 1000, 300 }, { 1500, 0 }, { 2000, 0 } }, false },
        // A square; the stroke from the middle of the last side to the
        // middle of the first runs across the corner at the start.
        { "closed, far apart: through the start",
          Polyline({ { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } }, true),
          Polyline({ { 500, 0 }, { -300, -300 }, { 0, 500 } }),
          { { 500, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 }, { 0, 500 }, { -300, -300 }, { 500, 0 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q2DCurve target = c.target;
        ASSERT_TRUE(StrokeJoin::JoinStroke(target, c.stroke, 20));
        EXPECT_EQ(PointsOf(target), c.result);
        EXPECT_EQ(target.IsClosed() != FALSE, c.closed);
        for (INT_PTR i = 0; i < target.GetPointCount(); ++i)
            EXPECT_EQ(target.GetType(i) & Q2DPR_MASK, Q2DPR_ONCURVE);
    }
}

TEST(StrokeJoin, AStrokeWithAnEndOffTheLineChangesNothing)
{
    Q2DCurve target = Polyline({ { 0, 0 }, { 2000, 0 } });
    const Q2DCurve before = target;
    EXPECT_FALSE(StrokeJoin::JoinStroke(target, Polyline({ { 500, 0 }, { 1000, 900 } }), 20));
    EXPECT_EQ(PointsOf(target), PointsOf(before));
    EXPECT_FALSE(StrokeJoin::JoinStroke(target, Q2DCurve(), 20));
}

TEST(StrokeJoin, TrimmingCutsTheStrokeToThePoints)
{
    Q2DCurve stroke = Polyline({ { 0, 0 }, { 1000, 0 }, { 2000, 0 }, { 3000, 0 } });
    StrokeJoin::TrimStroke(stroke, CPoint(500, 0), CPoint(2500, 0), 10);
    EXPECT_EQ(PointsOf(stroke), (std::vector<CPoint> { { 500, 0 }, { 1000, 0 }, { 2000, 0 }, { 2500, 0 } }));
    Q2DCurve closed = Polyline({ { 0, 0 }, { 1000, 0 }, { 1000, 1000 } }, true);
    const INT_PTR count = closed.GetPointCount();
    StrokeJoin::TrimStroke(closed, CPoint(500, 0), CPoint(1000, 500), 10);
    EXPECT_EQ(closed.GetPointCount(), count);
}

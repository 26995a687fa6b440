// Point tests against rings: inside by the even-odd rule, edges inside, and
// nearness to edges, exact at the ends of the coordinate range.
#include <Q2DArrayPoint.h>
#include <Q2DGeometry.h>
#include <Q2DPolyPolygon.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

Q2DPolyPolygon Rings(std::initializer_list<CRect> rects)
{
    Q2DPolyPolygon polys;
    for (const CRect& r : rects)
        polys.Add(Q2DArrayPoint(r));
    return polys;
}

} // namespace

TEST(PointTests, InsideByTheEvenOddRuleWithEdgesInside)
{
    const Q2DPolyPolygon ring = Rings({ CRect(0, 0, 100, 100), CRect(25, 25, 75, 75) });
    struct Case { CPoint pt; BOOL inside; };
    for (const Case& c : { Case { { 10, 10 }, TRUE }, Case { { 50, 50 }, FALSE }, Case { { 100, 50 }, TRUE },
                           Case { { 25, 50 }, TRUE }, Case { { 101, 50 }, FALSE }, Case { { 0, 0 }, TRUE } })
        EXPECT_EQ(Q2DGeometry::IsPointInRegion(c.pt, ring), c.inside) << c.pt.x << "," << c.pt.y;
}

TEST(PointTests, NearnessCountsTheClosingEdgeOnlyWhenAsked)
{
    Q2DPolyPolygon open;
    Q2DArrayPoint pts;
    pts.Add(0, 0);
    pts.Add(100, 0);
    pts.Add(100, 100);
    open.Add(pts);
    EXPECT_TRUE(Q2DGeometry::IsPointNearRegion(CPoint(50, -10), open, 10, FALSE));
    EXPECT_FALSE(Q2DGeometry::IsPointNearRegion(CPoint(50, -11), open, 10, FALSE));
    // (40, 50) lies about 7 from the closing diagonal and far from the rest.
    EXPECT_FALSE(Q2DGeometry::IsPointNearRegion(CPoint(40, 50), open, 8, FALSE));
    EXPECT_TRUE(Q2DGeometry::IsPointNearRegion(CPoint(40, 50), open, 8, TRUE));
}

TEST(PointTests, RingsAtTheEndsOfTheRangeTestExactly)
{
    const Q2DPolyPolygon huge = Rings({ CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX) });
    EXPECT_TRUE(Q2DGeometry::IsPointInRegion(CPoint(0, 0), huge));
    EXPECT_TRUE(Q2DGeometry::IsPointInRegion(CPoint(INT_MAX, 0), huge));
    EXPECT_TRUE(Q2DGeometry::IsPointNearRegion(CPoint(INT_MIN, 5), huge, 0, TRUE));
}

/*
 * Tests integer points against polygon sets and measures distances. The region tests walk the
 * rings through one shared point array, moving a start offset on by the size of each ring.
 * IsPointInRegion counts edge crossings, while IsPointNearRegion compares the distance to each
 * edge with a limit.
 */
#include "Q2DGeometry.h"

#include "Q2DMath.h"
#include "Q2DPolyPolygon.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether p lies on the segment a-b (exactly, in integers).
bool OnSegment(const POINT &p, const POINT &a, const POINT &b)
{
    // Differences take 33 bits and their products 66: points may lie at both
    // ends of the range.
    using Wide = __int128;
    const Wide cross = static_cast<Wide>(static_cast<long long>(b.x) - a.x) * (static_cast<long long>(p.y) - a.y) -
                       static_cast<Wide>(static_cast<long long>(b.y) - a.y) * (static_cast<long long>(p.x) - a.x);
    if (cross != 0)
        return false;
    // A zero cross product only puts p on the endless line; it must also lie between the ends.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

} // namespace

BOOL Q2DGeometry::IsPointInRegion(const POINT &pt, const Q2DPolyPolygon &polys)
{
    const Q2DArrayPoint &points = polys.GetPoints();
    // Kept across all rings, which gives the even-odd rule: a point within an outer ring and a
    // hole is toggled twice and ends up outside.
    bool inside = false;
    INT_PTR start = 0;
    for (INT_PTR ring = 0; ring < polys.GetPolygonCount(); ++ring) {
        const int n = polys.GetPolygonSize(ring);
        for (int i = 0; i < n; ++i) {
            const POINT &a = points[start + i];
            // The index wraps, so the last point joins the first whether or not the ring repeats
            // it.
            const POINT &b = points[start + (i + 1) % n];
            if (OnSegment(pt, a, b))
                return TRUE;
            // Crossings of the ray to the right, each edge half-open in y.
            if ((a.y > pt.y) != (b.y > pt.y)) {
                // The ends lie on different sides of pt.y, so the divisor is not zero.
                const double x = a.x + (static_cast<double>(pt.y) - a.y) * (static_cast<double>(b.x) - a.x) /
                                           (static_cast<double>(b.y) - a.y);
                if (x > pt.x)
                    inside = !inside;
            }
        }
        start += n;
    }
    return inside ? TRUE : FALSE;
}

int Q2DGeometry::IDist(const POINT &a, const POINT &b)
{
    // The coordinates become doubles before subtracting, as their difference may not fit an int.
    return Q2DRound(std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
}

double Q2DGeometry::DistanceToSegment(const POINT &pt, const POINT &a, const POINT &b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(pt.x) - a.x;
    const double py = static_cast<double>(pt.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that points
    // beyond an end measure to that end. For (3, 4) and a segment from (0, 0) to (10, 0), t = 0.3
    // and the distance is 4. When a and b coincide, t = 0 measures to a.
    double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - t * dx, py - t * dy);
}

BOOL Q2DGeometry::IsPointNearRegion(const POINT &pt, const Q2DPolyPolygon &polys, double distance, BOOL bClosed)
{
    const Q2DArrayPoint &points = polys.GetPoints();
    INT_PTR start = 0;
    for (INT_PTR ring = 0; ring < polys.GetPolygonCount(); ++ring) {
        const int n = polys.GetPolygonSize(ring);
        // An open ring of one point has no edges, so the point is tested by itself.
        if (n == 1 && DistanceToSegment(pt, points[start], points[start]) <= distance)
            return TRUE;
        // An empty open ring gives -1 edges, and the loop does not run.
        const int edges = bClosed ? n : n - 1;
        for (int i = 0; i < edges; ++i)
            if (DistanceToSegment(pt, points[start + i], points[start + (i + 1) % n]) <= distance)
                return TRUE;
        start += n;
    }
    return FALSE;
}

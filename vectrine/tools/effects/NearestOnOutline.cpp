/*
 * Finds the closest point by trying each segment of each ring and keeping the smallest distance.
 */
#include "tools/effects/NearestOnOutline.h"

#include <Q2DOutline.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Projects p onto the line through a and b, then clamps to the segment. From (0,0) to (10,0), p =
// (14,3) gives t = 1.4, clamped to 1, so the nearest point is (10,0) at distance 5. The distance
// is measured before rounding to whole coordinates.
double NearestOnSegment(const CPoint& a, const CPoint& b, const CPoint& p, CPoint& nearest)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = dx * dx + dy * dy;
    // A segment of zero length counts as its start point.
    double t = length > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.x + t * dx, y = a.y + t * dy;
    nearest = CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return std::hypot(x - p.x, y - p.y);
}

} // namespace

CPoint NearestOnOutline(const Q2DOutline& outline, const CPoint& point, bool closedRings, double& distance)
{
    distance = DBL_MAX;
    CPoint nearest = point;
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        const Q2DPolyPolygon& polygons = *outline.GetAt(i);
        for (INT_PTR r = 0; r < polygons.GetPolygonCount(); ++r) {
            const INT_PTR first = polygons.GetPolygonStart(r);
            const int count = polygons.GetPolygonSize(r);
            // An empty ring gives no segments, so the modulo below never divides by zero.
            const int segments = closedRings ? count : count - 1;
            for (int k = 0; k < segments; ++k) {
                CPoint on;
                const double d = NearestOnSegment(polygons.GetPoints()[first + k],
                                                  polygons.GetPoints()[first + (k + 1) % count], point, on);
                if (d < distance) {
                    distance = d;
                    nearest = on;
                }
            }
        }
    }
    return nearest;
}

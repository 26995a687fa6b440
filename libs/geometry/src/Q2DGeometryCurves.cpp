/*
 * Measures the angle between two points and draws a smooth curve through given points. The curve
 * passes through each chosen point, with controls taken from the neighbours on either side.
 */
#include "Q2DGeometry.h"

#include "Q2DArrayPoint.h"
#include "Q2DCurve.h"

#include <algorithm>
#include <cmath>

double Q2DGeometry::CalcAngle(const POINT &to, const POINT &from)
{
    const double dx = double(to.x) - double(from.x);
    // Turned round because y grows downwards: an angle in radians is positive when to lies above
    // from.
    const double dy = double(from.y) - double(to.y);
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy, dx);
}

void Q2DGeometry::FitCurve(Q2DCurve &curve, const Q2DArrayPoint &pts, int first, int tension, BOOL smooth,
                           BOOL closed, int count)
{
    curve.RemoveAll();
    const INT_PTR size = pts.GetSize();
    if (first < 0 || first >= size) return;
    // A negative count takes all points from first on, and a larger one is cut to what is there.
    INT_PTR n = count < 0 ? size - first : std::min<INT_PTR>(count, size - first);
    if (n <= 0) return;
    const CPoint *p = pts.GetData() + first;
    const int kind = smooth ? Q2DNK_SMOOTH : Q2DNK_SHARP;
    curve.StartCurve(p[0], kind);
    if (n == 1) return;
    const double k = tension / 6000.0;  // 1000 gives the Catmull-Rom sixth
    // A closed curve wraps round, so index -1 is the last point; an open one repeats its end
    // points.
    auto at = [&](INT_PTR i) -> const CPoint & {
        if (closed) return p[((i % n) + n) % n];
        return p[std::clamp<INT_PTR>(i, 0, n - 1)];
    };
    auto lround = [](double v) { return LONG(std::floor(v + 0.5)); };
    const INT_PTR segments = closed ? n : n - 1;
    for (INT_PTR i = 0; i < segments; ++i) {
        const CPoint &p0 = at(i - 1), &p1 = at(i), &p2 = at(i + 1), &p3 = at(i + 2);
        // With points at x = 0, 60 and 120 and k = 1/6, the control after 60 lies at 60 + 120 / 6
        // = 80, a third of the way to the next.
        const CPoint c1(lround(p1.x + (double(p2.x) - p0.x) * k), lround(p1.y + (double(p2.y) - p0.y) * k));
        const CPoint c2(lround(p2.x - (double(p3.x) - p1.x) * k), lround(p2.y - (double(p3.y) - p1.y) * k));
        curve.AddCubic(c1, c2, p2, kind, kind, FALSE);
    }
    if (closed) curve.SetIsClosed(TRUE);
}

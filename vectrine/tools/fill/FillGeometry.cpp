/*
 * Supplies the turns, projections, crossings and ellipse outlines that the fill editors build
 * their handles from. The functions keep no state: they compute in doubles and round once at the
 * end to whole points, except TurnAndScale, which scales a point TurnAbout has already rounded.
 */
#include "tools/fill/FillGeometry.h"

#include <cmath>
#include <numbers>

namespace FillGeometry {

namespace {

CPoint Rounded(double x, double y)
{
    return CPoint(static_cast<int>(std::llround(x)), static_cast<int>(std::llround(y)));
}

} // namespace

int Distance(const CPoint& a, const CPoint& b)
{
    // Widening to double before subtracting keeps far apart coordinates from overflowing an int.
    return static_cast<int>(std::llround(std::hypot(double(b.x) - a.x, double(b.y) - a.y)));
}

CPoint TurnCompanion(const CPoint& centre, const CPoint& from, const CPoint& to, const CPoint& point)
{
    const double ux = double(from.x) - centre.x, uy = double(from.y) - centre.y;
    const double wx = double(to.x) - centre.x, wy = double(to.y) - centre.y;
    const double lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
    if (lengths == 0)
        return point;
    // The dot and cross products give the cosine and sine of the turn directly, without working
    // out the angle.
    const double c = (ux * wx + uy * wy) / lengths, s = (ux * wy - uy * wx) / lengths;
    // A half turn also has a sine of 0, so the sign of the cosine tells it from no turn.
    if (s == 0 && c > 0)
        return point;
    const double px = double(point.x) - centre.x, py = double(point.y) - centre.y;
    return Rounded(centre.x + px * c - py * s, centre.y + px * s + py * c);
}

CPoint TurnAbout(const CPoint& centre, const CPoint& point, int angle)
{
    const double a = angle * std::numbers::pi / 18000.0;
    const double c = std::cos(a), s = std::sin(a);
    const double px = double(point.x) - centre.x, py = double(point.y) - centre.y;
    // Positive angles turn from +x towards -y: anticlockwise on the page.
    return Rounded(centre.x + px * c + py * s, centre.y - px * s + py * c);
}

CPoint TurnAndScale(const CPoint& p0, const CPoint& p1, int angle, float ratio)
{
    // With p0 (0,0), p1 (100,0), angle 9000 and ratio 0.75 the result is (0,-75).
    const CPoint turned = TurnAbout(p0, p1, angle);
    return Rounded(p0.x + (double(turned.x) - p0.x) * ratio, p0.y + (double(turned.y) - p0.y) * ratio);
}

CPoint FootOnLine(const CPoint& a, const CPoint& b, const CPoint& point)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return a;
    // t is not clamped, so the foot may lie beyond the ends: on (0,0) to (10,0) the point (15,4)
    // gives t = 1.5 and the foot (15,0).
    const double t = ((double(point.x) - a.x) * dx + (double(point.y) - a.y) * dy) / length2;
    return Rounded(a.x + t * dx, a.y + t * dy);
}

bool IntersectLines(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2, CPoint& out)
{
    const double rx = double(a2.x) - a1.x, ry = double(a2.y) - a1.y;
    const double sx = double(b2.x) - b1.x, sy = double(b2.y) - b1.y;
    const double denominator = rx * sy - ry * sx;
    const double scale = std::hypot(rx, ry) * std::hypot(sx, sy);
    // Dividing by the lengths leaves the sine of the angle between the lines, so the limit does
    // not depend on how long they are. On false, out is left untouched.
    if (scale == 0 || std::fabs(denominator / scale) < 0.00001)
        return false;
    // t runs along the first line and may fall outside 0 to 1, as these are lines and not
    // segments.
    const double t = ((double(b1.x) - a1.x) * sy - (double(b1.y) - a1.y) * sx) / denominator;
    out = Rounded(a1.x + t * rx, a1.y + t * ry);
    return true;
}

void EllipsePolyline(const CPoint& centre, const CPoint& a, const CPoint& b, std::vector<CPoint>& points)
{
    constexpr int kSegments = 72;
    points.clear();
    const double ax = double(a.x) - centre.x, ay = double(a.y) - centre.y;
    const double bx = double(b.x) - centre.x, by = double(b.y) - centre.y;
    // The loop includes kSegments so that the last point closes the curve. Step 0 gives a, step 18
    // gives b and step 36 the point opposite a.
    for (int i = 0; i <= kSegments; ++i) {
        const double t = 2 * std::numbers::pi * i / kSegments;
        const double c = std::cos(t), s = std::sin(t);
        points.push_back(Rounded(centre.x + ax * c + bx * s, centre.y + ay * c + by * s));
    }
}

} // namespace FillGeometry

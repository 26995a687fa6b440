/*
 * Builds a four-cornered shape from a rectangle, moves it through a matrix and tests points
 * against it. The corners are kept in order round the outline, from top-left through top-right and
 * bottom-right to bottom-left, and the convexity, hit and parameter code all step from one array
 * index to the next on that basis.
 */
#include "Q2DDblQuad.h"
#include "Q2DMatrix3x3.h"

#include <algorithm>
#include <cmath>

void Q2DDblQuad::SetQuad(const Q2DDblRect &r) noexcept
{
    m_pt[0] = { r.left, r.top };
    m_pt[1] = { r.right, r.top };
    m_pt[2] = { r.right, r.bottom };
    m_pt[3] = { r.left, r.bottom };
}

void Q2DDblQuad::Transform(const Q2DMatrix3x3 &m) noexcept
{
    for (auto &p : m_pt) m.Map(p.x, p.y);
}

Q2DDblRect Q2DDblQuad::GetBBox() const noexcept
{
    // The constructor takes left, right, top, bottom, so the box starts as corner 0 with no size.
    Q2DDblRect r(m_pt[0].x, m_pt[0].x, m_pt[0].y, m_pt[0].y);
    for (int i = 1; i < 4; ++i) r.Include(m_pt[i]);
    return r;
}

BOOL Q2DDblQuad::IsConvex() const noexcept
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Q2DDblPoint &a = m_pt[i], &b = m_pt[(i + 1) & 3], &c = m_pt[(i + 2) & 3];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A NaN, or a zero from three corners in line or two that coincide, rules the quad out at
        // once.
        if (!(cross == cross) || cross == 0) return FALSE;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return FALSE;
    }
    return TRUE;
}

BOOL Q2DDblQuad::PtInQuad(const Q2DDblPoint &pt) const noexcept
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Q2DDblPoint &a = m_pt[i], &b = m_pt[j];
        // On the border counts as inside.
        const double cross = (b.x - a.x) * (pt.y - a.y) - (b.y - a.y) * (pt.x - a.x);
        if (cross == 0 && pt.x >= std::min(a.x, b.x) && pt.x <= std::max(a.x, b.x) && pt.y >= std::min(a.y, b.y) &&
            pt.y <= std::max(a.y, b.y))
            return TRUE;
        // An edge counts when exactly one of its ends lies below the point, so a horizontal edge
        // never reaches the division.
        if ((a.y > pt.y) != (b.y > pt.y) && pt.x < (b.x - a.x) * (pt.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? TRUE : FALSE;
}

// Writes up to two (s, t) pairs, so both arrays need room for two; s runs along edge 0-1 and t
// along edge 0-3.
int Q2DDblQuad::GetParams(const Q2DDblPoint &pt, double s[2], double t[2]) const noexcept
{
    auto cross = [](const Q2DDblPoint &a, const Q2DDblPoint &b) { return a.x * b.y - a.y * b.x; };
    const Q2DDblPoint e = m_pt[1] - m_pt[0], f = m_pt[3] - m_pt[0];
    const Q2DDblPoint g = m_pt[0] - m_pt[1] + m_pt[2] - m_pt[3], h = pt - m_pt[0];
    // P = A + e s + f t + g s t, solved for t first.
    const double k2 = cross(g, f), k1 = cross(e, f) + cross(h, g), k0 = cross(h, e);
    double roots[2];
    int n = 0;
    // A parallelogram has g = 0, which leaves a linear equation. On the unit square the point
    // (0.25, 0.5) gives k1 = 1 and k0 = -0.5, so t = 0.5.
    if (std::fabs(k2) <= 1e-12 * std::fabs(k1)) {
        if (k1 != 0) roots[n++] = -k0 / k1;
    } else {
        const double disc = k1 * k1 - 4 * k0 * k2;
        if (disc < 0) return 0;
        // Giving the square root the sign of k1 avoids cancellation; the other root then follows
        // from k0 / q.
        const double q = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
        roots[n++] = q / k2;
        if (q != 0) roots[n++] = k0 / q;
    }
    const double eps = 1e-9;
    int found = 0;
    for (int i = 0; i < n; ++i) {
        const double v = roots[i];
        if (!(v >= -eps && v <= 1 + eps)) continue;
        const double dx = e.x + g.x * v, dy = e.y + g.y * v;
        // Either coordinate gives s, and the larger divisor loses less precision.
        const double u = std::fabs(dx) >= std::fabs(dy) ? (h.x - f.x * v) / dx : (h.y - f.y * v) / dy;
        if (!(u >= -eps && u <= 1 + eps)) continue;
        s[found] = std::clamp(u, 0.0, 1.0);
        t[found] = std::clamp(v, 0.0, 1.0);
        ++found;
    }
    return found;
}

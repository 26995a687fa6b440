#include "Q2DDblQuad.h"
#include "Q2DMatrix3x3.h"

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
        if (!(cross == cross) || cross == 0) return FALSE;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return FALSE;
    }
    return TRUE;
}

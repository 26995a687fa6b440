/*
 * Turns drags of the key handles on a radius into control points, c[0] being the centre and c[1]
 * the rim point. DragControls returns true when it has changed those points and false when only a
 * key moved.
 */
#include "tools/fill/RadialFillMt.h"

IMPLEMENT_DYNAMIC(CRadialFillMt, CEllipticalFillMt)

void CRadialFillMt::GetSpreadHandles(std::vector<CPoint>& points) const
{
    const std::vector<CPoint> c = GetControlPoints();
    AddKeyHandles(points, c[0], c[1]);
}

void CRadialFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
{
    const int keys = GetKeyCount();
    if (m_nHitHandle == 0) {
        anchor = m_start[1];
        p0 = m_start[0];
    } else if (m_nHitHandle == keys - 1) {
        anchor = m_start[0];
        p0 = m_start[1];
    } else {
        anchor = m_start[0];
    }
}

bool CRadialFillMt::DragControls(UINT, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const CSize d = p1 - p0;
    if (IsNewFillDrag()) {
        c[0] = p0;
        c[1] = p1;
        return true;
    }
    const int keys = GetKeyCount();
    if (m_nHitHandle == 0) {
        c[0] += d;
        // Equal shifts keep the radius: (0,0)-(100,0) moved by (10,5) becomes (10,5)-(110,5).
        c[1] += d;
        return true;
    }
    if (m_nHitHandle == keys - 1) {
        c[1] += d;
        return true;
    }
    DragKeyAlong(m_start[0], p1, m_start[1]);
    return false;
}

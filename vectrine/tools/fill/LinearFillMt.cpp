/*
 * Edits a gradient that runs along one straight segment, held as two control points in spread
 * coordinates. Drawing, hit testing and the handles read that segment afresh, while a drag works
 * from m_start, the points at its beginning. Handle 0 moves the start, the last handle moves the
 * end, and those between slide a key along the segment.
 */
#include "tools/fill/LinearFillMt.h"

#include "tools/fill/FillGeometry.h"

IMPLEMENT_DYNAMIC(CLinearFillMt, CGradientFillMt)

void CLinearFillMt::GetSpreadHandles(std::vector<CPoint>& points) const
{
    const std::vector<CPoint> c = GetControlPoints();
    AddKeyHandles(points, c[0], c[1]);
}

bool CLinearFillMt::IsValid() const
{
    const std::vector<CPoint> c = GetControlPoints();
    return FillGeometry::Distance(c[0], c[1]) >= 50;
}

bool CLinearFillMt::IsOnPath(const CPoint& layout, int tolerance) const
{
    const std::vector<CPoint> c = GetControlPoints();
    return IsNearSegment(SpreadToLayout(c[0]), layout, SpreadToLayout(c[1]), tolerance);
}

int CLinearFillMt::GetKeyPosition(const CPoint& layout) const
{
    const std::vector<CPoint> c = GetControlPoints();
    return PositionOnSegment(c[0], LayoutToSpread(layout), c[1]);
}

void CLinearFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    std::vector<CPoint> c = GetControlPoints();
    spreadToWindow.ApplyTo(c.data(), 2);
    dc.Polyline(c.data(), 2);
}

void CLinearFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    // The end may lie left of or above the start, so the corners are put in order.
    rect = CRect(c[0], c[1]);
    rect.NormalizeRect();
}

// Shift turns a dragged end about the opposite end, and p0 becomes that end's exact start position
// instead of the point where the drag began. A middle key keeps the p0 it was given.
void CLinearFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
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

bool CLinearFillMt::DragControls(UINT, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const CSize d = p1 - p0;
    if (IsNewFillDrag()) {
        c[0] = p0;
        c[1] = p1;
        // Never a gradient without length while it is dragged out.
        if (p1 == p0)
            c[1].y += 1;
        return true;
    }
    const int keys = GetKeyCount();
    if (m_nHitHandle == 0) {
        c[0] += d;
        return true;
    }
    if (m_nHitHandle == keys - 1) {
        c[1] += d;
        return true;
    }
    DragKeyAlong(m_start[0], p1, m_start[1]);
    return false;
}

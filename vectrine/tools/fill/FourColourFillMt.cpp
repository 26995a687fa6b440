/*
 * Adapts the gradient editor to a parallelogram of four corner points. The base class reads and
 * writes the controls in the fill's order; the two accessors here swap the last two, so the drag,
 * drawing and validity code can count the corners around the outline. DragControls works on the
 * copy of the start position that the base passes in and returns the new corners through it.
 */
#include "tools/fill/FourColourFillMt.h"

#include "tools/fill/FillGeometry.h"

IMPLEMENT_DYNAMIC(CFourColourFillMt, CGradientFillMt)

using FillGeometry::Distance;

std::vector<CPoint> CFourColourFillMt::GetControlPoints() const
{
    std::vector<CPoint> c = CGradientFillMt::GetControlPoints();
    std::swap(c[2], c[3]);
    return c;
}

void CFourColourFillMt::SetControlPoints(const std::vector<CPoint>& points)
{
    std::vector<CPoint> c = points;
    std::swap(c[2], c[3]);
    CGradientFillMt::SetControlPoints(c);
}

bool CFourColourFillMt::IsValid() const
{
    const std::vector<CPoint> c = GetControlPoints();
    // Both axes need a length of at least 50, measured on the sides that meet at c[3].
    return Distance(c[3], c[2]) >= 50 && Distance(c[3], c[0]) >= 50;
}

void CFourColourFillMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key == VK_DELETE)
        return;
    CGradientFillMt::OnKeyDown(pView, key, repeat, flags);
}

void CFourColourFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    const std::vector<CPoint> c = GetControlPoints();
    CPoint outline[5] = { c[0], c[3], c[2], c[1], c[0] };
    spreadToWindow.ApplyTo(outline, 5);
    dc.Polyline(outline, 5);
}

void CFourColourFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    rect = CRect(c[0], c[0]);
    for (const CPoint& p : c) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
}

void CFourColourFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
{
    // p0 becomes the handle's own start point, so that adding p1 - p0 puts the handle exactly on
    // the snapped pointer, wherever inside its box it was pressed.
    if (m_nHitHandle == 0) {
        anchor = m_start[1];
        p0 = m_start[0];
    } else if (m_nHitHandle >= 1 && m_nHitHandle <= 3) {
        anchor = m_start[0];
        p0 = m_start[m_nHitHandle];
    }
}

bool CFourColourFillMt::DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const int kind = IsNewFillDrag() ? -1 : m_nHitHandle == 1 ? 1 : m_nHitHandle == 3 ? 2 : 0;
    const CPoint q = ConstrainAxes(m_start[0], m_start[1], m_start[3], p0, p1, flags, kind);
    // ConstrainAxes can move p1, so d has to be taken after it.
    const CSize d = p1 - p0, dq = q - p0;
    // Completes the parallelogram: c[0] (0,0), c[1] (100,0) and c[3] (0,50) give (100,50).
    const auto farCorner = [&] { c[2] = c[1] + (c[3] - c[0]); };
    if (IsNewFillDrag()) {
        c[0] = p0;
        c[1] = p1;
        c[3] = q;
        farCorner();
        m_nSelectedHandle = 1;
    } else if (m_nHitHandle == 0) {
        for (CPoint& p : c)
            p += d;
    } else if (m_nHitHandle == 1) {
        c[1] += d;
        c[3] = ctrl ? c[3] + dq : FillGeometry::TurnCompanion(c[0], m_start[1], c[1], c[3]);
        farCorner();
    } else if (m_nHitHandle == 3) {
        c[3] += d;
        c[1] = ctrl ? c[1] + dq : FillGeometry::TurnCompanion(c[0], m_start[3], c[3], c[1]);
        farCorner();
    } else if (m_nHitHandle == 2) {
        c[2] = ctrl ? c[2] + d : FillGeometry::FootOnLine(m_start[0], m_start[2], p1);
        const CSize e = c[2] - m_start[2];
        // Each axis end slides along its axis to the side through the new corner.
        CPoint end;
        // With the corner going from (100,50) to (200,100) over the axes above, c[3] becomes
        // (0,100) and c[1] becomes (200,0). Lines that do not meet leave the end where it was.
        if (FillGeometry::IntersectLines(m_start[0], m_start[3], c[2], m_start[3] + e, end))
            c[3] = end;
        if (FillGeometry::IntersectLines(m_start[0], m_start[1], c[2], m_start[1] + e, end))
            c[1] = end;
    }
    return true;
}

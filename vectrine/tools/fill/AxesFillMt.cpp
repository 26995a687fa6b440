/*
 * Turns a centre C, c[0], and two axis ends A, c[1], and B, c[2], into handles, hit tests, an
 * outline, bounds and drags. The points are kept in spread coordinates, so hits are tested after
 * mapping to layout and drawing after mapping to the window. DragControls works from the points in
 * m_start and answers true when it has changed the control points, false when the drag belongs to
 * a middle key.
 */
#include "tools/fill/AxesFillMt.h"

#include "tools/fill/FillGeometry.h"

IMPLEMENT_DYNAMIC(CAxesFillMt, CGradientFillMt)

using FillGeometry::Distance;

void CAxesFillMt::GetSpreadHandles(std::vector<CPoint>& points) const
{
    const std::vector<CPoint> c = GetControlPoints();
    AddKeyHandles(points, c[0], c[1]);
    // B follows the key handles, which gives it the index GetKeyCount() that the drag code tests
    // for.
    if (c.size() > 2)
        points.push_back(c[2]);
}

bool CAxesFillMt::IsValid() const
{
    const std::vector<CPoint> c = GetControlPoints();
    // Distance rounds to whole units, so an axis of 49.5 units passes and one of 49 does not.
    return Distance(c[0], c[1]) >= 50 && (c.size() < 3 || Distance(c[0], c[2]) >= 50);
}

bool CAxesFillMt::IsOnPath(const CPoint& layout, int tolerance) const
{
    const std::vector<CPoint> c = GetControlPoints();
    return IsNearSegment(SpreadToLayout(c[0]), layout, SpreadToLayout(c[1]), tolerance);
}

int CAxesFillMt::GetKeyPosition(const CPoint& layout) const
{
    const std::vector<CPoint> c = GetControlPoints();
    return PositionOnSegment(c[0], LayoutToSpread(layout), c[1]);
}

std::vector<CPoint> CAxesFillMt::Parallelogram(const CPoint& c, const CPoint& a, const CPoint& b)
{
    const CSize u = a - c, v = b - c;
    // The first corner is repeated to close the polyline. C (0,0), A (10,0), B (0,5) give (10,5),
    // (10,-5), (-10,-5), (-10,5), (10,5).
    return { c + u + v, c + u - v, c - u - v, c - u + v, c + u + v };
}

void CAxesFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    std::vector<CPoint> c = GetControlPoints();
    std::vector<CPoint> outline = Parallelogram(c[0], c[1], c[2]);
    spreadToWindow.ApplyTo(c.data(), static_cast<INT_PTR>(c.size()));
    spreadToWindow.ApplyTo(outline.data(), static_cast<INT_PTR>(outline.size()));
    // Running A, C, B draws both axes in one stroke.
    const CPoint axes[3] = { c[1], c[0], c[2] };
    dc.Polyline(axes, 3);
    dc.Polyline(outline.data(), static_cast<int>(outline.size()));
}

void CAxesFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    // Growing from the centre keeps the rectangle normalised whichever way the axes point.
    rect = CRect(c[0], c[0]);
    for (const CPoint& p : { c[1], c[2], CPoint(c[1].x, c[2].y) }) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
}

void CAxesFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
{
    const int keys = GetKeyCount();
    if (m_nHitHandle == 0) {
        anchor = m_start[1];
        p0 = m_start[0];
    } else if (m_nHitHandle == keys - 1) {
        anchor = m_start[0];
        p0 = m_start[1];
    } else {
        // A middle key leaves p0 as the caller passed it; only B replaces it here.
        anchor = m_start[0];
        if (m_nHitHandle == keys && m_start.size() > 2)
            p0 = m_start[2];
    }
}

bool CAxesFillMt::DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const int keys = GetKeyCount();
    const bool ctrl = (flags & MK_CONTROL) != 0;
    // The kind is -1 for a new fill, 1 for A, 2 for B and 0 for the centre or a middle key.
    const int kind = IsNewFillDrag() ? -1 : m_nHitHandle == keys - 1 ? 1 : m_nHitHandle == keys ? 2 : 0;
    const CPoint q = ConstrainAxes(m_start[0], m_start[1], m_start[2], p0, p1, flags, kind);
    const CSize d = p1 - p0, dq = q - p0;
    if (IsNewFillDrag()) {
        c = { p0, p1, q };
        return true;
    }
    if (m_nHitHandle == 0) {
        for (CPoint& p : c)
            p += d;
        return true;
    }
    if (m_nHitHandle == keys - 1) {
        c[1] += d;
        // A has to move first, as its new place gives the turn. With C (0,0), A going from (100,0)
        // to (0,200) takes B from (0,50) to (-50,0): B turns but keeps its length.
        c[2] = ctrl ? c[2] + dq : FillGeometry::TurnCompanion(c[0], m_start[1], c[1], c[2]);
        return true;
    }
    if (m_nHitHandle == keys) {
        c[2] += d;
        // Without Ctrl or Shift, A stays put where TurnsAWithB() is false.
        if (ctrl)
            c[1] += dq;
        else if (TurnsAWithB() || (flags & MK_SHIFT) != 0)
            c[1] = FillGeometry::TurnCompanion(c[0], m_start[2], c[2], c[1]);
        return true;
    }
    DragKeyAlong(m_start[0], p1, m_start[1]);
    return false;
}

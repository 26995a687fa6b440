/*
 * Edits a fill spanned by a corner c[0] and two further corners c[1] and c[2], which double as its
 * handles. DragControls works out the corners from the drag, helped by GetShiftAnchor, which names
 * the fixed point, and by ConstrainAxes, which supplies the companion corner's position.
 */
#include "tools/fill/ThreeColourFillMt.h"

#include "tools/fill/FillGeometry.h"

IMPLEMENT_DYNAMIC(CThreeColourFillMt, CGradientFillMt)

using FillGeometry::Distance;

bool CThreeColourFillMt::IsValid() const
{
    const std::vector<CPoint> c = GetControlPoints();
    // Both sides leaving c[0] must be at least 50 units long; a side of 49 makes the fill invalid.
    return Distance(c[0], c[1]) >= 50 && Distance(c[0], c[2]) >= 50;
}

void CThreeColourFillMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key == VK_DELETE)
        return;
    CGradientFillMt::OnKeyDown(pView, key, repeat, flags);
}

void CThreeColourFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    std::vector<CPoint> c = GetControlPoints();
    // Polyline does not close a figure, so the first corner is repeated at the end.
    c.push_back(c[0]);
    spreadToWindow.ApplyTo(c.data(), static_cast<INT_PTR>(c.size()));
    dc.Polyline(c.data(), static_cast<int>(c.size()));
}

void CThreeColourFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    rect = CRect(c[0], c[0]);
    for (const CPoint& p : { c[1], c[2], CPoint(c[1].x, c[2].y) }) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
}

void CThreeColourFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
{
    if (m_nHitHandle == 0) {
        anchor = m_start[1];
        p0 = m_start[0];
    } else if (m_nHitHandle == 1 || m_nHitHandle == 2) {
        // Either outer corner is measured from c[0], whereas c[0] itself is measured from c[1].
        anchor = m_start[0];
        p0 = m_start[m_nHitHandle];
    }
}

bool CThreeColourFillMt::DragControls(UINT flags, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const bool ctrl = (flags & MK_CONTROL) != 0;
    // A new fill has no dragged corner yet, hence -1.
    const int kind = IsNewFillDrag() ? -1 : m_nHitHandle;
    const CPoint q = ConstrainAxes(m_start[0], m_start[1], m_start[2], p0, p1, flags, kind);
    const CSize d = p1 - p0, dq = q - p0;
    if (IsNewFillDrag()) {
        c = { p0, p1, q };
    } else if (m_nHitHandle == 0) {
        for (CPoint& p : c)
            p += d;
    } else if (m_nHitHandle == 1) {
        c[1] += d;
        // With Ctrl the companion moves by the constrained offset dq; without it, it is turned
        // about c[0] to follow the dragged corner from its start to its new place.
        c[2] = ctrl ? c[2] + dq : FillGeometry::TurnCompanion(c[0], m_start[1], c[1], c[2]);
    } else if (m_nHitHandle == 2) {
        c[2] += d;
        c[1] = ctrl ? c[1] + dq : FillGeometry::TurnCompanion(c[0], m_start[2], c[2], c[1]);
    }
    return true;
}

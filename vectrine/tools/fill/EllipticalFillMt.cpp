/*
 * Draws and measures the ellipse spanned by the centre and the axis ends. DrawPath and
 * GetFillBounds both take their shape from GetRim, which also copes with a fill that has only two
 * control points.
 */
#include "tools/fill/EllipticalFillMt.h"

#include "tools/fill/FillGeometry.h"

IMPLEMENT_DYNAMIC(CEllipticalFillMt, CAxesFillMt)

void CEllipticalFillMt::GetRim(std::vector<CPoint>& points) const
{
    // With C (0,0) and A (100,0) alone, B is taken as (0,-100).
    const std::vector<CPoint> c = GetControlPoints();
    // Without a second axis the rim is the circle: B a quarter turn from A.
    const CPoint b = c.size() > 2 ? c[2] : CPoint(c[0].x + (c[1].y - c[0].y), c[0].y - (c[1].x - c[0].x));
    FillGeometry::EllipsePolyline(c[0], c[1], b, points);
}

void CEllipticalFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    std::vector<CPoint> c = GetControlPoints();
    std::vector<CPoint> rim;
    GetRim(rim);
    spreadToWindow.ApplyTo(c.data(), static_cast<INT_PTR>(c.size()));
    spreadToWindow.ApplyTo(rim.data(), static_cast<INT_PTR>(rim.size()));
    // c[2] may be read only when there is a second axis; otherwise just the radius C to A is
    // drawn.
    if (c.size() > 2) {
        const CPoint axes[3] = { c[1], c[0], c[2] };
        dc.Polyline(axes, 3);
    } else {
        dc.Polyline(c.data(), 2);
    }
    dc.Polyline(rim.data(), static_cast<int>(rim.size()));
}

void CEllipticalFillMt::GetFillBounds(CRect& rect) const
{
    std::vector<CPoint> rim;
    GetRim(rim);
    // The rim is never empty, as EllipsePolyline gives 73 points even for axes of no length.
    rect = CRect(rim.front(), rim.front());
    for (const CPoint& p : rim) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
}

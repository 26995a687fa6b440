/*
 * Edits a fill by a centre and a point A on a circle, with key positions measured as angles from
 * the line C to A. Handles run centre, A, middle keys, mirror of A, and DragControls relies on
 * that order to tell them apart. Dragging the centre, A or the mirror changes the control points,
 * while dragging a middle key only changes its position.
 */
#include "tools/fill/ConicalFillMt.h"

#include "model/base/IntGeometry.h"
#include "tools/fill/FillGeometry.h"

#include <QuarnGDI/fills/FillGradient.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CConicalFillMt, CGradientFillMt)

int CConicalFillMt::AnglePosition(const CPoint& c, const CPoint& a, const CPoint& point)
{
    int angle = AngleBetweenPoints(a, c, point);
    // Folding makes both sides equal: 27000 becomes 9000, which is position 5000, just as 9000
    // itself is.
    if (angle > 18000)
        angle = 36000 - angle;
    return MulDiv(angle, 10000, 18000);
}

void CConicalFillMt::GetSpreadHandles(std::vector<CPoint>& points) const
{
    const std::vector<CPoint> c = GetControlPoints();
    points.push_back(c[0]);
    points.push_back(c[1]);
    const QuarnGDI::CFillGradient* pGradient = Gradient();
    const int keys = GetKeyCount();
    // The first and last keys are skipped, since A and its mirror stand at their angles. A key at
    // 2500 is turned by 4500, an eighth of a full turn.
    for (int key = 1; key + 1 < keys; ++key) {
        const int position = pGradient->GetColourIntPairs()[key].GetPosition();
        points.push_back(FillGeometry::TurnAbout(c[0], c[1], MulDiv(position, 18000, 10000)));
    }
    points.push_back(CPoint(2 * c[0].x - c[1].x, 2 * c[0].y - c[1].y));
}

bool CConicalFillMt::IsValid() const
{
    const std::vector<CPoint> c = GetControlPoints();
    return FillGeometry::Distance(c[0], c[1]) >= 50;
}

bool CConicalFillMt::IsOnPath(const CPoint& layout, int tolerance) const
{
    const std::vector<CPoint> c = GetControlPoints();
    const CPoint centre = SpreadToLayout(c[0]), a = SpreadToLayout(c[1]);
    // The whole circle counts as the path, although DrawPath draws only half of it.
    return std::abs(IntDistance(centre.x, centre.y, a.x, a.y) - IntDistance(centre.x, centre.y, layout.x, layout.y)) <
           tolerance;
}

int CConicalFillMt::GetKeyPosition(const CPoint& layout) const
{
    const std::vector<CPoint> c = GetControlPoints();
    // With A on the centre there is no direction to measure from.
    if (c[0] == c[1])
        return -1;
    return AnglePosition(c[0], c[1], LayoutToSpread(layout));
}

void CConicalFillMt::DrawPath(CDC& dc, const Q2DLtGeneral& spreadToWindow)
{
    const std::vector<CPoint> c = GetControlPoints();
    std::vector<CPoint> arc;
    // The 36 steps of 500 make 37 points, from A round to its mirror.
    constexpr int kSteps = 36;
    for (int i = 0; i <= kSteps; ++i)
        arc.push_back(FillGeometry::TurnAbout(c[0], c[1], i * 18000 / kSteps));
    CPoint radius[2] = { c[0], c[1] };
    spreadToWindow.ApplyTo(radius, 2);
    spreadToWindow.ApplyTo(arc.data(), static_cast<INT_PTR>(arc.size()));
    dc.Polyline(radius, 2);
    dc.Polyline(arc.data(), static_cast<int>(arc.size()));
}

void CConicalFillMt::GetFillBounds(CRect& rect) const
{
    const std::vector<CPoint> c = GetControlPoints();
    const int r = FillGeometry::Distance(c[0], c[1]);
    rect = CRect(c[0].x - r, c[0].y - r, c[0].x + r, c[0].y + r);
}

void CConicalFillMt::GetShiftAnchor(CPoint& anchor, CPoint& p0) const
{
    if (m_nHitHandle == 0) {
        anchor = m_start[1];
        p0 = m_start[0];
    } else if (m_nHitHandle == 1) {
        anchor = m_start[0];
        p0 = m_start[1];
    } else {
        anchor = m_start[0];
    }
}

bool CConicalFillMt::DragControls(UINT, const CPoint& p0, CPoint p1, std::vector<CPoint>& c)
{
    const CSize d = p1 - p0;
    if (IsNewFillDrag()) {
        c[0] = p0;
        c[1] = p1;
        return true;
    }
    const int keys = GetKeyCount();
    if (m_nHitHandle == 0) {
        // A stays where it is, so moving the centre changes both radius and direction.
        c[0] += d;
        return true;
    }
    if (m_nHitHandle == 1) {
        c[1] += d;
        return true;
    }
    if (m_nHitHandle == keys) {
        // The mirror lies at 2C - A, so A must move by the opposite amount for the mirror to
        // follow the pointer.
        c[1] -= d;
        return true;
    }
    if (m_start[0] != m_start[1]) {
        const int position = AnglePosition(m_start[0], m_start[1], p1);
        // Handles are one ahead of keys because the centre comes first. The index MoveKey returns
        // becomes the held handle, so the drag goes on with that key.
        m_nSelectedHandle = m_nHitHandle = MoveKey(m_nHitHandle - 1, position) + 1;
    }
    return false;
}

#include "model/objects/quickshapes/radial/QuickShapePetal.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DMath.h>

#include <cmath>
#include <numbers>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kPetalHandles[] = {
    { IDS_QS_PETAL_PETALS, CQuickShapeInfo::TrackTop, 30, 7, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 2, true },
    { IDS_QS_PETAL_RADIUS, CQuickShapeInfo::TrackLeft, 1000, 300, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_PETAL_OUTER, CQuickShapeInfo::TrackRight, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_PETAL_INNER, CQuickShapeInfo::TrackBottom, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

// The point at angle a (radians from 12 o'clock, clockwise) on the ellipse
// of radii (rx, ry) around c.
CPoint PetalPoint(const CPoint& c, double a, double rx, double ry)
{
    return CPoint(Q2DFloor(c.x + rx * std::sin(a) + 0.5), Q2DFloor(c.y - ry * std::cos(a) + 0.5));
}

} // namespace

CQuickShapePetal::CQuickShapePetal() : CQuickShapeInfo(kPetalHandles, 4, true, true, IDS_QS_KIND_PETAL) {}

void CQuickShapePetal::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = V(0) + 2;
    const double Rx = k.W * 0.5, Ry = k.H * 0.5;
    const double ix = V(1) * Rx / M(1), iy = V(1) * Ry / M(1);
    const CPoint c = m_designRect.CenterPoint();
    const double h = 2 * std::numbers::pi / (2 * n);
    // The control points lie along the tangents of their ellipses, as far
    // out as the outer and inner widths say.
    const double tx = V(2) * Rx / M(2);
    const double L1 = std::hypot(tx, Rx), L2 = std::hypot(V(2) * Ry / M(2), Ry);
    const double a1 = Rx != 0 ? std::atan(tx / Rx) : 0;
    const double sx = V(3) * ix / M(3);
    const double L3 = std::hypot(sx, ix), L4 = std::hypot(V(3) * iy / M(3), iy);
    const double a2 = ix != 0 ? std::atan(sx / ix) : 0;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(PetalPoint(c, 0, Rx, Ry));
    double theta = 0;
    for (int i = 0; i < n; ++i) {
        pCurve->AddCubic(PetalPoint(c, theta + a1, L1, L2), PetalPoint(c, theta + h - a2, L3, L4),
                         PetalPoint(c, theta + h, ix, iy), 3, 3, TRUE);
        theta += h;
        pCurve->AddCubic(PetalPoint(c, theta + a2, L3, L4), PetalPoint(c, theta + h - a1, L1, L2),
                         PetalPoint(c, theta + h, Rx, Ry), 3, 3, TRUE);
        theta += h;
    }
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapePetal::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", V(0) + 2));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %h", MulDiv(m_width / 2, V(1), M(1))));
    else
        GetHandleName(out, n);
}

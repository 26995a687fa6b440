// The flower of petals drawn with cubics (the tool's kind 30).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DMath.h"
#include <cmath>
#include <numbers>

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kPetalHandles[] = {
    { 30, 7, true },
    { 1000, 300 },
    { 1000, 500 },
    { 1000, 500 },
};

// The point at angle a (radians from 12 o'clock, clockwise) on the ellipse
// of radii (rx, ry) around c.
CPoint PetalPoint(const CPoint& c, double a, double rx, double ry)
{
    return CPoint(Q2DFloor(c.x + rx * std::sin(a) + 0.5), Q2DFloor(c.y - ry * std::cos(a) + 0.5));
}

class PetalKind : public Q2DQuickShapeKind {
public:
    PetalKind() : Q2DQuickShapeKind(kPetalHandles, 4, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void PetalKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int n = hs.V(0) + 2;
    const double Rx = k.W * 0.5, Ry = k.H * 0.5;
    const double ix = hs.V(1) * Rx / hs.M(1), iy = hs.V(1) * Ry / hs.M(1);
    const CPoint c = rect.CenterPoint();
    const double h = 2 * std::numbers::pi / (2 * n);
    // The control points lie along the tangents of their ellipses, as far
    // out as the outer and inner widths say.
    const double tx = hs.V(2) * Rx / hs.M(2);
    const double L1 = std::hypot(tx, Rx), L2 = std::hypot(hs.V(2) * Ry / hs.M(2), Ry);
    const double a1 = Rx != 0 ? std::atan(tx / Rx) : 0;
    const double sx = hs.V(3) * ix / hs.M(3);
    const double L3 = std::hypot(sx, ix), L4 = std::hypot(hs.V(3) * iy / hs.M(3), iy);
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
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsPetalKind()
{
    static const PetalKind kind;
    return kind;
}

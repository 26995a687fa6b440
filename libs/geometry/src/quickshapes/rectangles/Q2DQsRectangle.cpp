// The rectangle with rounded or scooped corners (the tool's kind 0).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include <algorithm>

using namespace Q2DQs;

namespace {

// Draws a rectangle whose corners depend on how far the handle is from the middle of its range:
// rounded below, square at the middle, scooped above. BuildCurves gets one radius from that
// distance and the shorter side, then appends a single closed curve.
const Q2DQuickShapeHandleSpec kRectangleHandles[] = {
    { 1000, 500 },
};

class RectangleKind : public Q2DQuickShapeKind {
public:
    RectangleKind() : Q2DQuickShapeKind(kRectangleHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void RectangleKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int m = hs.M(0);
    const int a = m / 2 - hs.V(0);
    // At either end of the range this is half the shorter side, so neighbouring corners just meet.
    // A 400 by 200 box with the value 300 of 1000 has a = 200 and d = 40.
    const int d = MulDiv(std::min(k.W, k.H), std::abs(a), m);
    auto* pCurve = new Q2DCurve;
    // Also taken when a small offset rounds to a zero radius.
    if (d == 0) {
        pCurve->AddRect(CRect(k.l, k.t, k.r, k.b));
    } else if (a > 0) {
        // Rounded: quarter circles inside the corners, clockwise on the page.
        pCurve->AppendEllipse(d, d, 18000, -9000, k.l + d, k.t + d);
        // AppendEllipse counts its angles anticlockwise from 3 o'clock, unlike AppendClockArc.
        pCurve->AppendEllipse(d, d, 9000, -9000, k.r - d, k.t + d);
        pCurve->AppendEllipse(d, d, 0, -9000, k.r - d, k.b - d);
        pCurve->AppendEllipse(d, d, 27000, -9000, k.l + d, k.b - d);
        pCurve->AddClose();
    } else {
        // Scooped: quarter circles centred on the corners, bulging inward.
        pCurve->AppendEllipse(d, d, 27000, 9000, k.l, k.t);
        pCurve->AppendEllipse(d, d, 18000, 9000, k.r, k.t);
        pCurve->AppendEllipse(d, d, 9000, 9000, k.r, k.b);
        pCurve->AppendEllipse(d, d, 0, 9000, k.l, k.b);
        pCurve->AddClose();
    }
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsRectangleKind()
{
    static const RectangleKind kind;
    return kind;
}

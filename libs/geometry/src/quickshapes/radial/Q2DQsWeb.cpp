// The spider's web of rings and spokes, open lines only
// (the tool's kind 25).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kWebHandles[] = {
    { 18, 10, true },
    { 36000, 0, true },
    { 28, 6, true },
};

class WebKind : public Q2DQuickShapeKind {
public:
    WebKind() : Q2DQuickShapeKind(kWebHandles, 3, false, false) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void WebKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int n = MulDiv(60, 1, hs.V(0) + 2);
    const int step = 36000 / n;
    int a = hs.V(1) + 18000;
    const int rings = hs.V(2);
    const int dx = (k.W / 2) / (rings + 1), dy = (k.H / 2) / (rings + 1);
    int qx = dx, qy = dy;
    auto point = [&](int angle) {
        return CPoint(k.cx() + Q2DRoundHalfOut(qx * Q2DSinQuarterReduced(angle)), k.cy() + Q2DRoundHalfOut(qy * Q2DSinQuarterReduced(angle + 9000)));
    };
    auto* pMember = new Q2DPolyCurve;
    for (int ring = 0; ring < rings; ++ring) {
        // The angle runs on from ring to ring, so when 36000 is not a
        // multiple of n each ring starts a little further round.
        auto* pRing = new Q2DCurve;
        for (int i = 0; i < n; ++i, a += step)
            pRing->AddLine(point(a));
        pRing->AddLine(pRing->GetPoint(0));
        pMember->Add(pRing);
        qx += dx;
        qy += dy;
    }
    const CPoint c(k.cx(), k.cy());
    for (int i = 0; i < n; ++i, a += step)
        pMember->Add(MakeLineCurve(c, point(a)));
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsWebKind()
{
    static const WebKind kind;
    return kind;
}

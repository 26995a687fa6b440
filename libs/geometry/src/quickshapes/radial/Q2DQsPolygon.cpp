// The regular polygon of 3 to 30 sides (the tool's kind 2).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

// Draws a regular polygon on the ellipse that fits the box, as one closed curve whose corners
// BuildCurves computes in turn; the second handle rotates them.
const Q2DQuickShapeHandleSpec kPolygonHandles[] = {
    { 18, 10, true },
    { 36000, 0, true },
};

class PolygonKind : public Q2DQuickShapeKind {
public:
    PolygonKind() : Q2DQuickShapeKind(kPolygonHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void PolygonKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // A higher handle value means fewer sides: 0 gives 30, the default 10 gives 5 and 18 gives 3.
    // MulDiv rounds, so 6 gives 8 from 7.5.
    const int n = MulDiv(60, 1, hs.V(0) + 2);
    const double rx = k.W / 2, ry = k.H / 2;
    auto* pCurve = new Q2DCurve;
    for (int i = 0; i < n; ++i) {
        // 18000 + start puts the first vertex at 12 o'clock.
        const int a = hs.V(1) + 18000 - i * (36000 / n);
        // The sine a quarter turn on is the cosine, which is -1 at 18000 and so points up the
        // page.
        pCurve->AddLine(CPoint(k.cx() + Q2DRoundHalfOut(rx * Q2DSinQuarterReduced(a)), k.cy() + Q2DRoundHalfOut(ry * Q2DSinQuarterReduced(a + 9000))));
    }
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsPolygonKind()
{
    static const PolygonKind kind;
    return kind;
}

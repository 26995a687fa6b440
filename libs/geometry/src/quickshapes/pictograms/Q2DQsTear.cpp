// The tear drop with a movable tail (the tool's kind 26).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// Draws a drop as one closed run of three cubics; the handle slides the tip along the top edge
// while the round body stays put.
const Q2DQuickShapeHandleSpec kTearHandles[] = {
    { 100, 10 },
};

class TearKind : public Q2DQuickShapeKind {
public:
    TearKind() : Q2DQuickShapeKind(kTearHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void TearKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const PercentBox p(k, 100);
    const CPoint tail(k.l + MulDiv(k.W, hs.V(0), hs.M(0)), k.t);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(tail);
    pCurve->AddCubic(p(70, 45), p(88, 50), p(96, 68), 1, 1, TRUE);
    // The control points lie outside the box but the curve stays inside: halfway along, its height
    // is (68 + 330 + 330 + 68) / 8 = 99.5 percent.
    pCurve->AddCubic(p(118, 110), p(-18, 110), p(4, 68), 1, 1, TRUE);
    pCurve->AddCubic(p(12, 50), p(30, 45), tail, 1, 1, TRUE);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsTearKind()
{
    static const TearKind kind;
    return kind;
}

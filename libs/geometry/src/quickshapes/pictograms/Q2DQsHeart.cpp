// The heart (the tool's kind 13).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// Draws a heart as one closed run of six cubics that starts and ends at the dip. The other points
// are fixed percentages of the box, so the handle moves the dip alone; the default of 200 in 1000
// puts it a fifth of the way down.
const Q2DQuickShapeHandleSpec kHeartHandles[] = {
    { 1000, 200 },
};

class HeartKind : public Q2DQuickShapeKind {
public:
    HeartKind() : Q2DQuickShapeKind(kHeartHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void HeartKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const PercentBox p(k, 100);
    // The dip between the lobes.
    const CPoint s(k.l + MulDiv(50, k.W, 100), k.t + MulDiv(k.H, hs.V(0), hs.M(0)));
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(s);
    pCurve->AddCubic(p(60, 0), p(80, 0), p(90, 10), 1, 1, TRUE);
    pCurve->AddCubic(p(100, 20), p(100, 40), p(90, 60), 1, 1, TRUE);
    pCurve->AddCubic(p(83, 75), p(65, 90), p(50, 100), 1, 1, TRUE);
    // From here the left half mirrors the right, with 100 - x for x and the points in reverse
    // order, so a change to one side needs its twin.
    pCurve->AddCubic(p(35, 90), p(17, 75), p(10, 60), 1, 1, TRUE);
    pCurve->AddCubic(p(0, 40), p(0, 20), p(10, 10), 1, 1, TRUE);
    pCurve->AddCubic(p(20, 0), p(40, 0), s, 1, 1, TRUE);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsHeartKind()
{
    static const HeartKind kind;
    return kind;
}

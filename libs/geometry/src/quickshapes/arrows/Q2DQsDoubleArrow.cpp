// The arrow pointing up and down (the tool's kind 4).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DQuickShapeMeasures.h"

using namespace Q2DQs;

namespace {

// These match the single arrow's specs, so the same handle values carry over, though each head
// comes out about half as long.
const Q2DQuickShapeHandleSpec kDoubleArrowHandles[] = {
    { 1000, 300 },
    { 1000, 250 },
    { 1000, 500 },
};

class DoubleArrowKind : public Q2DQuickShapeKind {
public:
    DoubleArrowKind() : Q2DQuickShapeKind(kDoubleArrowHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void DoubleArrowKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // Half the height is the span of one head, so that the two heads at their longest meet in the
    // middle instead of crossing.
    const Q2DQsArrowMeasure m(hs, k.W, k.H / 2);
    // The lower shoulder mirrors the upper one. In a 200 by 1000 rectangle the defaults give head
    // 150 and inset 38, so the shoulders lie at t + 112 and b - 112.
    const int upper = k.t + m.head - m.inset, lower = k.b + m.inset - m.head;
    // Listed from the top tip down the left side to the bottom tip and up the right; the order
    // makes the outline, so a new point must go in its place.
    const CPoint points[] = { { k.l + k.W / 2, k.t }, { k.l, k.t + m.head }, { k.l + m.a, upper },
                              { k.l + m.a, lower }, { k.l, k.b - m.head }, { k.l + k.W / 2, k.b },
                              { k.r, k.b - m.head }, { k.r - m.a, lower }, { k.r - m.a, upper },
                              { k.r, k.t + m.head } };
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points, 10);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsDoubleArrowKind()
{
    static const DoubleArrowKind kind;
    return kind;
}

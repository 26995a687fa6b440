// The arrow pointing up (the tool's kind 3).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DQuickShapeMeasures.h"

using namespace Q2DQs;

namespace {

// In order: head length, the shaft's distance from the sides, and how flat the head's base is. In
// a 200 by 1000 rectangle the defaults give head 300, a 50 and inset 75, so the shoulder lies at t
// + 225.
const Q2DQuickShapeHandleSpec kArrowHandles[] = {
    { 1000, 300 },
    { 1000, 250 },
    { 1000, 500 },
};

class ArrowKind : public Q2DQuickShapeKind {
public:
    ArrowKind() : Q2DQuickShapeKind(kArrowHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ArrowKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const Q2DQsArrowMeasure m(hs, k.W, k.H);
    const int shoulder = k.t + m.head - m.inset;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l + k.W / 2, k.t));
    // The order runs down the left side and up the right, continuing from the tip set by
    // StartCurve; AddClose supplies the last slanted edge.
    const CPoint rest[] = { { k.l, k.t + m.head }, { k.l + m.a, shoulder }, { k.l + m.a, k.b },
                            { k.r - m.a, k.b }, { k.r - m.a, shoulder }, { k.r, k.t + m.head } };
    pCurve->AddPolyline(rest, 6);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsArrowKind()
{
    // Built at the first call and shared by later ones; the kind adds no state of its own, so one
    // object serves every shape.
    static const ArrowKind kind;
    return kind;
}

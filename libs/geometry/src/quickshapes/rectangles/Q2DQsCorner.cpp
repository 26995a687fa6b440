// An L-shaped bracket whose arms run along the top and
// the left side (the tool's kind 17).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DQuickShapeMeasures.h"

using namespace Q2DQs;

namespace {

// Draws an L as one closed curve. Q2DQsCornerMeasure turns the handles into lengths for this box,
// and BuildCurves goes from the foot of the left arm round the inner corner, along the top arm and
// back over the outer corner.
const Q2DQuickShapeHandleSpec kCornerHandles[] = {
    { 1000, 500 },
    { 1000, 500 },
    { 1000, 500 },
};

class CornerKind : public Q2DQuickShapeKind {
public:
    CornerKind() : Q2DQuickShapeKind(kCornerHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CornerKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const Q2DQsCornerMeasure c = Q2DQsCornerMeasure(hs, k.W, k.H);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l + c.a, k.b));
    // The centre lies in the open angle of the L, so the arc hollows the inner corner, running
    // from the left arm at 9 o'clock to the top arm at 12.
    AppendClockArc(*pCurve, c.f, c.f, 27000, 9000, k.l + c.a + c.f, k.t + c.g + c.f);
    pCurve->AddLine(CPoint(k.r, k.t + c.g));
    pCurve->AddLine(CPoint(k.r, k.t));
    // The sweep is negative because the outline passes the outer corner anticlockwise.
    AppendClockArc(*pCurve, c.R, c.R, 0, -9000, k.l + c.R, k.t + c.R);
    pCurve->AddLine(CPoint(k.l, k.b));
    pCurve->AddLine(CPoint(k.l + c.a, k.b));
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCornerKind()
{
    static const CornerKind kind;
    return kind;
}

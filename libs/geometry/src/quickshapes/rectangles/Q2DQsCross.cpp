// A plus sign with rounded inner corners (the tool's kind 19).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DQuickShapeMeasures.h"

using namespace Q2DQs;

namespace {

// Draws a plus sign as one closed curve, anticlockwise from the left edge of the top arm.
// Q2DQsCrossMeasure supplies the sizes, from which BuildCurves finds the centre block and then
// runs round the four arms, joining them with arcs.
const Q2DQuickShapeHandleSpec kCrossHandles[] = {
    { 1000, 100 },
    { 1000, 100 },
    { 1000, 100 },
};

class CrossKind : public Q2DQuickShapeKind {
public:
    CrossKind() : Q2DQuickShapeKind(kCrossHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CrossKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // The block below is measured in from both sides, so opposite arms stay equally long when W or
    // H is odd.
    const Q2DQsCrossMeasure cross = Q2DQsCrossMeasure(hs, k.W, k.H);
    const int g = cross.g;
    // The centre square where the arms meet.
    const CRect c(k.l + k.W / 2 - cross.p, k.t + k.H / 2 - cross.q, k.r - k.W / 2 + cross.p, k.b - k.H / 2 + cross.q);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(c.left, k.t));
    // Each arc turns clockwise, against the outline, about a centre outside the cross, which
    // hollows the corner. With c.left = c.top = 40 and g = 10 this one goes round (30, 30) from
    // (40, 30) to (30, 40).
    AppendClockArc(*pCurve, g, g, 9000, 9000, c.left - g, c.top - g);
    pCurve->AddLine(CPoint(k.l, c.top));
    pCurve->AddLine(CPoint(k.l, c.bottom));
    AppendClockArc(*pCurve, g, g, 0, 9000, c.left - g, c.bottom + g);
    pCurve->AddLine(CPoint(c.left, k.b));
    pCurve->AddLine(CPoint(c.right, k.b));
    AppendClockArc(*pCurve, g, g, 27000, 9000, c.right + g, c.bottom + g);
    pCurve->AddLine(CPoint(k.r, c.bottom));
    pCurve->AddLine(CPoint(k.r, c.top));
    AppendClockArc(*pCurve, g, g, 18000, 9000, c.right + g, c.top - g);
    pCurve->AddLine(CPoint(c.right, k.t));
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCrossKind()
{
    static const CrossKind kind;
    return kind;
}

// The ellipse with an optional pie cut (the tool's kind 1).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

// Both are absolute, so M(0) is a full turn of 36000 whatever maximum is stored.
const Q2DQuickShapeHandleSpec kEllipseHandles[] = {
    { 36000, 0, true },
    { 36000, 0, true },
};

class EllipseKind : public Q2DQuickShapeKind {
public:
    EllipseKind() : Q2DQuickShapeKind(kEllipseHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void EllipseKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // Handle 0 holds the angle left out of the pie.
    const int sweep = hs.V(0) - hs.M(0);
    auto* pCurve = new Q2DCurve;
    // The sweep is negative and therefore runs clockwise; 45000 minus the angle turns a clock
    // angle into the curve's own, so 0 starts at the top. V(0) = 9000 gives a sweep of -27000,
    // ending at 9 o'clock.
    pCurve->AppendEllipse(k.W / 2, k.H / 2, 45000 - Q2DNormaliseAngle(hs.V(1)), sweep, k.cx(), k.cy());
    // A whole ellipse must skip the centre, or a line to it would cut the shape.
    if (sweep != -36000)
        pCurve->AddLine(rect.CenterPoint());
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsEllipseKind()
{
    static const EllipseKind kind;
    return kind;
}

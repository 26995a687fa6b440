// The zigzag band (the tool's kind 7).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// Joins the points of a Band with straight lines into one closed outline, the upper edge first and
// then the lower.
const Q2DQuickShapeHandleSpec kZigZagHandles[] = {
    { 30, 3, true },
    { 1000, 500 },
    { 1000, 500 },
};

class ZigZagKind : public Q2DQuickShapeKind {
public:
    ZigZagKind() : Q2DQuickShapeKind(kZigZagHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ZigZagKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Band band(hs, Box(rect));
    auto* pCurve = new Q2DCurve;
    for (const CPoint& p : band.upper)
        pCurve->AddLine(p);
    // The lower points have to run the opposite way to the upper ones; two lists in the same
    // direction would make the outline cross itself.
    for (const CPoint& p : band.lower)
        pCurve->AddLine(p);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsZigZagKind()
{
    static const ZigZagKind kind;
    return kind;
}

// The chevron pointing right (the tool's kind 28).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// The indents are percentages of the width whatever the maximum.
const Q2DQuickShapeHandleSpec kChevronHandles[] = {
    { 50, 50, true },
    { 50, 0, true },
};

class ChevronKind : public Q2DQuickShapeKind {
public:
    // Both specs are absolute, so V stays within 0 to 50 and BuildCurves can divide by a plain 100
    // instead of M.
    ChevronKind() : Q2DQuickShapeKind(kChevronHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ChevronKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int middle = k.t + MulDiv(k.H, 50, 100);
    const int quarter = k.l + MulDiv(k.W, 25, 100), threeQuarters = k.l + MulDiv(k.W, 75, 100);
    // Starts at the notch and goes round clockwise, with the upper and lower corners fixed at a
    // quarter and three quarters of the width. For W = 200 the defaults 50 and 0 put the notch at
    // l + 100, the corners at l + 50 and l + 150, and the tip on the right edge. Raising V(1)
    // draws the tip inwards.
    const CPoint points[] = { { k.l + MulDiv(k.W, hs.V(0), 100), middle }, { quarter, k.t }, { threeQuarters, k.t },
                              { k.l + k.W - MulDiv(k.W, hs.V(1), 100), middle }, { threeQuarters, k.b }, { quarter, k.b } };
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points, 6);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsChevronKind()
{
    static const ChevronKind kind;
    return kind;
}

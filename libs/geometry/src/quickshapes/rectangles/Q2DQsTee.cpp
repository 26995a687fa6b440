// A bar across the top with a centred stem (the tool's kind 18).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DQuickShapeMeasures.h"

using namespace Q2DQs;

namespace {

// Draws a T as one closed curve, clockwise from the top left corner. Q2DQsTeeMeasure gives the
// lengths; BuildCurves places the stem evenly about the middle and rounds the two inner corners
// under the bar.
const Q2DQuickShapeHandleSpec kTeeHandles[] = {
    { 1000, 200 },
    { 1000, 400 },
    { 1000, 400 },
};

class TeeKind : public Q2DQuickShapeKind {
public:
    TeeKind() : Q2DQuickShapeKind(kTeeHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void TeeKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const Q2DQsTeeMeasure tee = Q2DQsTeeMeasure(hs, k.W, k.H);
    const int x = k.l + k.W / 2;
    const int c = tee.c, d = tee.d, g = tee.g;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(k.l, k.t));
    pCurve->AddLine(CPoint(k.r, k.t));
    pCurve->AddLine(CPoint(k.r, k.t + c));
    // A negative sweep about a centre outside the T hollows the corner: with x + d = 120, k.t + c
    // = 40 and g = 10 it goes round (130, 50) from (130, 40) to (120, 50).
    AppendClockArc(*pCurve, g, g, 0, -9000, x + d + g, k.t + c + g);
    pCurve->AddLine(CPoint(x + d, k.b));
    pCurve->AddLine(CPoint(x - d, k.b));
    AppendClockArc(*pCurve, g, g, 9000, -9000, x - d - g, k.t + c + g);
    pCurve->AddLine(CPoint(k.l, k.t + c));
    pCurve->AddLine(CPoint(k.l, k.t));
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsTeeKind()
{
    // Built on the first call and shared by later ones; BuildCurves is const and draws from its
    // arguments, so shapes do not affect each other.
    static const TeeKind kind;
    return kind;
}

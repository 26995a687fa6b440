// The speech balloon with a pointed tail (the tool's kind 20).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kSpeechHandles[] = {
    { 1000, 450 },
};

class SpeechKind : public Q2DQuickShapeKind {
public:
    SpeechKind() : Q2DQuickShapeKind(kSpeechHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void SpeechKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int e = MulDiv(3, k.H, 8);
    auto* pCurve = new Q2DCurve;
    // The balloon fills the upper three quarters; the tail leaves it through
    // a 40-degree opening at the bottom.
    AppendClockArc(*pCurve, k.W / 2, e, 17000, 32000, k.cx(), k.t + e);
    pCurve->AddLine(CPoint(k.l + MulDiv(k.W, hs.V(0), hs.M(0)), k.b));
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsSpeechKind()
{
    static const SpeechKind kind;
    return kind;
}

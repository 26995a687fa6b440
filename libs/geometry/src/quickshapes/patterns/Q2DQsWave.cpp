// The wave band of cubic half-waves (the tool's kind 8).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

// Draws a closed band whose upper and lower edges are waves. Band turns the handles and the box
// into two lists of points; BuildCurves runs along the upper list, drops to the lower one and
// follows it back from the right.
const Q2DQuickShapeHandleSpec kWaveHandles[] = {
    { 20, 3, true },
    { 1000, 500 },
    { 1000, 500 },
};

class WaveKind : public Q2DQuickShapeKind {
public:
    WaveKind() : Q2DQuickShapeKind(kWaveHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void WaveKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Band band(hs, Box(rect));
    const int s = band.step;
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(band.upper.front());
    // Half-waves whose control points stand over the middle of each step.
    for (size_t j = 0; j + 1 < band.upper.size(); ++j) {
        const CPoint from = band.upper[j], to = band.upper[j + 1];
        // Going right the half step rounds up and going left it rounds down, so both edges bend at
        // the same x: with s = 5, 10 + 5 - 2 and 15 - 2 both give 13.
        const int cx = from.x + s - s / 2;
        pCurve->AddCubic(CPoint(cx, from.y), CPoint(cx, to.y), to, 1, 1, TRUE);
    }
    pCurve->AddLine(band.lower.front());
    for (size_t j = 0; j + 1 < band.lower.size(); ++j) {
        const CPoint from = band.lower[j], to = band.lower[j + 1];
        const int cx = from.x - s / 2;
        pCurve->AddCubic(CPoint(cx, from.y), CPoint(cx, to.y), to, 1, 1, TRUE);
    }
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsWaveKind()
{
    static const WaveKind kind;
    return kind;
}

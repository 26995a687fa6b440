// A crescent between two half ellipses (the tool's kind 23).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kMoonHandles[] = {
    { 1000, 300 },
};

class MoonKind : public Q2DQuickShapeKind {
public:
    MoonKind() : Q2DQuickShapeKind(kMoonHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void MoonKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int a = MulDiv(k.W, hs.V(0), hs.M(0));
    auto* pCurve = new Q2DCurve;
    // The left half, then the terminator: a half ellipse whose horizontal
    // radius turns negative (mirrored inside the first) while a < W/2.
    AppendClockArc(*pCurve, k.W / 2, k.H / 2, 18000, 18000, k.cx(), k.cy());
    AppendClockArc(*pCurve, k.l + k.W / 2 + a - k.r, k.H / 2, 0, 18000, k.cx(), k.cy());
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsMoonKind()
{
    static const MoonKind kind;
    return kind;
}

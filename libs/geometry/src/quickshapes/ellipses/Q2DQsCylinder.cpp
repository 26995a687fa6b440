// An upright cylinder: silhouette and the front rim of
// the top (the tool's kind 16).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kCylinderHandles[] = {
    { 1000, 500 },
};

class CylinderKind : public Q2DQuickShapeKind {
public:
    CylinderKind() : Q2DQuickShapeKind(kCylinderHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CylinderKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int rx = k.W / 2;
    // Halving the height first keeps the two ends from overlapping: at the maximum their centres
    // meet at mid-height and the silhouette becomes a whole ellipse. For H = 400 the default gives
    // 100.
    const int a = MulDiv(k.H / 2, hs.V(0), hs.M(0));  // vertical radius of the end ellipses
    auto* pSilhouette = new Q2DCurve;
    // Goes from the left over the top to the right; the next arc goes from the right under the
    // bottom to the left. Both turn clockwise, so they follow each other round the outline and
    // AddClose adds the left side.
    AppendClockArc(*pSilhouette, rx, a, 27000, 18000, k.cx(), k.t + a);
    AppendClockArc(*pSilhouette, rx, a, 9000, 18000, k.cx(), k.b - a);
    pSilhouette->AddClose();
    AppendMember(out, pSilhouette);
    // The lower half of the top ellipse, left open and in a member apart from the silhouette.
    auto* pRim = new Q2DCurve;
    AppendClockArc(*pRim, rx, a, 9000, 18000, k.cx(), k.t + a);
    AppendMember(out, pRim);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCylinderKind()
{
    static const CylinderKind kind;
    return kind;
}

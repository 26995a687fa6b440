// A ring, or a sector of a ring (the tool's kind 10).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

// In order: the angle left out, the hole's share of the outer radius, and the start angle. The
// default leaves out 9000, which makes a three-quarter ring.
const Q2DQuickShapeHandleSpec kDonutHandles[] = {
    { 36000, 9000, true },
    { 1000, 333 },
    { 36000, 0, true },
};

class DonutKind : public Q2DQuickShapeKind {
public:
    DonutKind() : Q2DQuickShapeKind(kDonutHandles, 3, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void DonutKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int rx = k.W / 2, ry = k.H / 2;
    int e = hs.M(0) - hs.V(0);
    if (e == 0)
        e = Q2DNormaliseAngle(1000);  // the sector never vanishes
    const int s = Q2DNormaliseAngle(hs.V(2));
    int irx = MulDiv(rx, hs.V(1), hs.M(1));
    // At the maximum the hole would swallow the ring, so the inner radius is cut by about a tenth,
    // or by 1 in a tiny shape: for W = 200 it is 90 against 100.
    if (irx == rx)
        irx = k.W / 20 != 0 ? rx - k.W / 20 : rx - 1;
    int iry = MulDiv(ry, hs.V(1), hs.M(1));
    if (iry == ry)
        iry = ry / 10 != 0 ? ry - ry / 10 : ry - 1;
    // Leaves before anything is allocated, so out stays unchanged.
    if (rect.IsRectEmpty() || e < 0)
        return;
    // With nothing left out, the ring is two whole ellipses in one member, without a cut line
    // between them; a zero inner radius leaves just the outer one.
    if (e == 36000) {
        const CPoint c = rect.CenterPoint();
        auto* pMember = new Q2DPolyCurve;
        pMember->Add(MakeEllipseCurve(rx, ry, c.x, c.y));
        if (irx > 0 && iry > 0)
            pMember->Add(MakeEllipseCurve(irx, iry, c.x, c.y));
        out.Add(pMember);
        return;
    }
    if (e > 36000)
        return;
    auto* pCurve = new Q2DCurve;
    AppendClockArc(*pCurve, rx, ry, s, e, k.cx(), k.cy());
    // Without a hole the sector closes through the centre like a slice of pie. Otherwise the inner
    // arc starts at the angle where the outer one ended and sweeps back, so the outline does not
    // cross itself: from 0 through 27000, then from 27000 back to 0.
    if (irx <= 0 || iry <= 0)
        pCurve->AddLine(CPoint(k.cx(), k.cy()));
    else
        AppendClockArc(*pCurve, irx, iry, Q2DAddAngles(s, Q2DNormaliseAngle(e)), -e, k.cx(), k.cy());
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsDonutKind()
{
    static const DonutKind kind;
    return kind;
}

// The thermometer with its mercury and scale (the tool's kind 22).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"
#include <algorithm>

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kThermoHandles[] = {
    { 1000, 300 },
    { 10, 3, true },
};

class ThermoKind : public Q2DQuickShapeKind {
public:
    ThermoKind() : Q2DQuickShapeKind(kThermoHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ThermoKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int divisions = hs.V(1) + 4;
    const int bulb = std::min(k.W, k.H / 2) / 2;  // the bulb's vertical radius
    auto* pMember = new Q2DPolyCurve;
    auto* pBody = new Q2DCurve;
    // The bulb, open at the top between 11 and 1 o'clock.
    AppendClockArc(*pBody, k.W / 2, bulb, 33000, -30000, k.cx(), k.b - bulb);
    const CPoint first = pBody->GetPoint(0);
    const CPoint last = pBody->GetPoint(pBody->GetPointCount() - 1);
    const int tw = last.x - first.x;
    const int e = MulDiv(tw, 7, 20);  // half the bore
    // The bore above the level is cut out, so the fill shows the mercury.
    const int level = Q2DClampIndex(0, MulDiv(k.H, hs.V(0), hs.M(0)), first.y - k.t);
    const CPoint body[] = { { last.x, k.t }, { k.cx() + e, k.t }, { k.cx() + e, k.t + level },
                            { k.cx() - e, k.t + level }, { k.cx() - e, k.t }, { first.x, k.t } };
    pBody->AddPolyline(body, 6);
    pBody->AddClose();
    pMember->Add(pBody);
    // The scale: its rectangles keep their edges as computed.
    const int s = last.y - k.t;
    const int d = s / divisions;
    const int mark = MulDiv(s, 1, 70);
    const int y1 = last.y - mark;
    for (int j = 0; j < divisions; ++j)
        pMember->Add(MakeRectCurve(last.x + MulDiv(tw, 1, 2), y1 - j * d, last.x + MulDiv(tw, 2, 10), y1 - j * d - mark));
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsThermoKind()
{
    static const ThermoKind kind;
    return kind;
}

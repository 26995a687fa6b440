// The shield with one of five top edges (the tool's kind 29).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kBadgeHandles[] = {
    { 4, 0 },
};

class BadgeKind : public Q2DQuickShapeKind {
public:
    BadgeKind() : Q2DQuickShapeKind(kBadgeHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void BadgeKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const PercentBox p(k, 1000);
    // The style only picks the top edge, so it is taken as stored; unknown
    // styles draw the straight edge.
    int y1 = 100, y2 = 100;
    switch (hs.GetValue(0)) {
    case 1: y1 = -30; y2 = 230; break;
    case 2: y1 = 230; y2 = -30; break;
    case 3: y1 = y2 = -30; break;
    case 4: y1 = y2 = 230; break;
    default: break;
    }
    const CPoint s = p(15, 100);
    const CPoint right(k.l + k.W - MulDiv(k.W, 15, 1000), p(0, 100).y);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(s);
    pCurve->AddCubic(p(-100, 700), p(500, 1000), p(500, 1000), 1, 1, TRUE);
    pCurve->AddCubic(p(500, 1000), p(1100, 700), right, 1, 1, TRUE);
    pCurve->AddCubic(p(666, y1), p(333, y2), s, 1, 1, TRUE);
    pCurve->AddClose();
    AppendMember(out, pCurve);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsBadgeKind()
{
    static const BadgeKind kind;
    return kind;
}

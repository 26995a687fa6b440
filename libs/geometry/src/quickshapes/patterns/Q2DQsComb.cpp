// The open comb of teeth standing on a back (the tool's kind 12).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"

using namespace Q2DQs;

namespace {

const Q2DQuickShapeHandleSpec kCombHandles[] = {
    { 1000, 500 },
    { 100, 3, true },
};

class CombKind : public Q2DQuickShapeKind {
public:
    CombKind() : Q2DQuickShapeKind(kCombHandles, 2, false, false) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void CombKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    // The gap above the teeth: at 0 they reach the top edge, at the maximum they shrink to nothing
    // on the back. For H = 200 the default puts the tips at t + 100.
    const int a = MulDiv(k.H, hs.V(0), hs.M(0));
    const int teeth = hs.V(1) + 1;
    auto* pMember = new Q2DPolyCurve;
    auto* pBack = new Q2DCurve;
    // Three sides of the box, open at the top; the two uprights are not counted as teeth.
    const CPoint back[] = { { k.l, k.t }, { k.l, k.b }, { k.r, k.b }, { k.r, k.t } };
    pBack->AddPolyline(back, 4);
    pMember->Add(pBack);
    for (int i = 1; i <= teeth; ++i) {
        // Dividing by teeth + 1 keeps every tooth between the uprights: for W = 400 and 4 teeth
        // they stand at 80, 160, 240 and 320. Multiplying before dividing, in 64 bits, avoids
        // overflow and stops rounding errors from adding up.
        const int x = k.l + static_cast<int>(static_cast<long long>(k.W) * i / (teeth + 1));
        pMember->Add(MakeLineCurve(CPoint(x, k.b), CPoint(x, k.t + a)));
    }
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsCombKind()
{
    static const CombKind kind;
    return kind;
}

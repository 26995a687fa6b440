// The face whose mouth goes from sad to happy (the tool's kind 9).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include <algorithm>

using namespace Q2DQs;

namespace {

// The mouth changes form at these values whatever the maximum, so the
// handle is held to the kind's own range.
const Q2DQuickShapeHandleSpec kFaceHandles[] = {
    { 1000, 1000, true },
};

class FaceKind : public Q2DQuickShapeKind {
public:
    FaceKind() : Q2DQuickShapeKind(kFaceHandles, 1, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

// The handle value picks one of three mouths: an arch below 340, a flat bar below 680, and a smile
// from there up. Mouth, rim and eyes go into one member.
void FaceKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int m = hs.M(0), v = hs.V(0);
    const int f = std::min(k.W, k.H) / 14;  // the mouth's thickness
    const int g = k.W / 3;                    // half its width
    int y = k.cy() + k.H / 6;
    auto* pMember = new Q2DPolyCurve;
    Q2DCurve* pMouth = nullptr;
    if (v < 340) {
        const int d = MulDivLong(k.H, v, 6LL * m);
        y += k.H / 12 - d;
        const int c = MulDiv(6000, v, m);
        const int ky = MulDivLong(k.H, v, 2LL * m);
        pMouth = new Q2DCurve;
        // The outer arch runs from right to left and the inner one back, which closes a crescent.
        // Little is left of the inner radius near the limit of 340: with W = H = 1400 and v = 339
        // it is 350 - 237 - 100 = 13.
        AppendClockArc(*pMouth, g, k.H / 4 - ky, 9000 - c, 2 * c - 18000, k.cx(), y);
        AppendClockArc(*pMouth, g - f, k.H / 4 - ky - f, 27000, 18000, k.cx(), y);
        pMouth->AddClose();
    } else if (v < 680) {
        pMouth = MakeRectCurve(k.cx() - g, y, k.cx() + g, y + f);
    } else {
        // Counted from the middle of the range, so with m = 1000 it runs from 180 to 500 in this
        // branch.
        const int n = v - m / 2;
        const int mh = MulDivLong(k.H, n, 2LL * m);
        // The ends of the smile are trimmed less as it grows: e is 1926 at v = 680 and 6 at v =
        // 1000.
        const int e = 3000 - MulDiv(6000, n - 1, m);
        y -= MulDivLong(k.H, n, 6LL * m);
        pMouth = new Q2DCurve;
        AppendClockArc(*pMouth, g, mh, e + 9000, 2 * (9000 - e), k.cx(), y);
        AppendClockArc(*pMouth, g - f, mh - f, 27000, -18000, k.cx(), y);
        pMouth->AddClose();
    }
    pMember->Add(pMouth);
    const CPoint centre = rect.CenterPoint();
    pMember->Add(MakeEllipseCurve(k.W / 2, k.H / 2, centre.x, centre.y));
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 4, 9), MulDiv(k.H, 4, 9), centre.x, centre.y));
    pMember->Add(MakeEllipseCurve(k.W / 13, k.H / 13, k.cx() - k.W / 6, k.t + k.H / 3));
    pMember->Add(MakeEllipseCurve(k.W / 13, k.H / 13, k.cx() + k.W / 6, k.t + k.H / 3));
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsFaceKind()
{
    static const FaceKind kind;
    return kind;
}

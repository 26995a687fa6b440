// The thought balloon: a cloud and three bubbles (the tool's kind 21).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"

using namespace Q2DQs;

namespace {

// The first places the tip across the width, the second adds to the five bulges the cloud has at
// least.
const Q2DQuickShapeHandleSpec kThoughtHandles[] = {
    { 1000, 300 },
    { 10, 3, true },
};

class ThoughtKind : public Q2DQuickShapeKind {
public:
    ThoughtKind() : Q2DQuickShapeKind(kThoughtHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ThoughtKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const int n = hs.V(1) + 5;
    // Raising the centre by 10/72 of the height, with an outer vertical radius of 26/72, puts the
    // cloud's top at the box's top edge and leaves room for the bubbles below.
    const CPoint centre(k.cx(), k.cy() - MulDiv(k.H, 10, 72));
    // Cloud and bubbles go into one member, which is why AppendMember is not used here.
    auto* pMember = new Q2DPolyCurve;
    pMember->Add(MakeBulgeCurve(n, CSize(MulDiv(k.W, 30, 72), MulDiv(k.H, 21, 72)),
                                CSize(MulDiv(k.W, 36, 72), MulDiv(k.H, 26, 72)), centre));
    // Three bubbles, smaller toward the tip, which stays a fortieth of the
    // width inside the rectangle.
    const int f = MulDiv(k.W, 1, 40);
    const int x = Q2DClampIndex(k.l + f, k.l + MulDiv(k.W, hs.V(0), hs.M(0)), k.r - f);
    // The offset from the middle to the tip, negative when the tip is on the left. The bubbles sit
    // at one third, two thirds and the whole of it: with l = 0, W = 1200 and V(0) = 300 of 1000, x
    // is 360 and g is -240, so their centres are at 520, 440 and 360.
    const int g = x - (k.l + k.W / 2);
    const int mid = k.l + k.W / 2;
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 24), MulDiv(k.H, 1, 24), mid + MulDiv(g, 1, 3), k.cy() + MulDiv(k.H, 23, 81)));
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 30), MulDiv(k.H, 1, 30), mid + MulDiv(g, 2, 3), k.cy() + MulDiv(k.H, 31, 81)));
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 40), MulDiv(k.H, 1, 40), x, k.cy() + MulDiv(k.H, 38, 81)));
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsThoughtKind()
{
    static const ThoughtKind kind;
    return kind;
}

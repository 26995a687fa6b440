#include "model/objects/quickshapes/balloons/QuickShapeThought.h"

#include "model/objects/quickshapes/balloons/BulgeCurve.h"
#include "model/base/ClampIndex.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kThoughtHandles[] = {
    { IDS_QS_BALLOON_DISTANCE, CQuickShapeInfo::TrackBottom, 1000, 300, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_THOUGHT_BULGES, CQuickShapeInfo::TrackTop, 10, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 5, true },
};

} // namespace

CQuickShapeThought::CQuickShapeThought() : CQuickShapeInfo(kThoughtHandles, 2, true, true, IDS_QS_KIND_THOUGHT) {}

void CQuickShapeThought::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = V(1) + 5;
    const CPoint centre(k.cx(), k.cy() - MulDiv(k.H, 10, 72));
    auto* pMember = new Q2DPolyCurve;
    pMember->Add(qsb::MakeBulgeCurve(n, CSize(MulDiv(k.W, 30, 72), MulDiv(k.H, 21, 72)),
                                CSize(MulDiv(k.W, 36, 72), MulDiv(k.H, 26, 72)), centre));
    // Three bubbles, smaller toward the tip, which stays a fortieth of the
    // width inside the rectangle.
    const int f = MulDiv(k.W, 1, 40);
    const int x = ClampIndex(k.l + f, k.l + MulDiv(k.W, V(0), M(0)), k.r - f);
    const int g = x - (k.l + k.W / 2);
    const int mid = k.l + k.W / 2;
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 24), MulDiv(k.H, 1, 24), mid + MulDiv(g, 1, 3), k.cy() + MulDiv(k.H, 23, 81)));
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 30), MulDiv(k.H, 1, 30), mid + MulDiv(g, 2, 3), k.cy() + MulDiv(k.H, 31, 81)));
    pMember->Add(MakeEllipseCurve(MulDiv(k.W, 1, 40), MulDiv(k.H, 1, 40), x, k.cy() + MulDiv(k.H, 38, 81)));
    out.Add(pMember);
}

void CQuickShapeThought::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 5));
}

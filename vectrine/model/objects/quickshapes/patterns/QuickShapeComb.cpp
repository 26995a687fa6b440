#include "model/objects/quickshapes/patterns/QuickShapeComb.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCombHandles[] = {
    { IDS_QS_COMB_HEIGHT, CQuickShapeInfo::TrackLeft, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::PercentInverse },
    { IDS_QS_COMB_TEETH, CQuickShapeInfo::TrackTop, 100, 3, QCUnit::Number, CQuickShapeInfo::Slider::Offset, 1, true },
};

} // namespace

CQuickShapeComb::CQuickShapeComb() : CQuickShapeInfo(kCombHandles, 2, false, false, IDS_QS_KIND_COMB) {}

void CQuickShapeComb::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int a = MulDiv(k.H, V(0), M(0));
    const int teeth = V(1) + 1;
    auto* pMember = new Q2DPolyCurve;
    auto* pBack = new Q2DCurve;
    const CPoint back[] = { { k.l, k.t }, { k.l, k.b }, { k.r, k.b }, { k.r, k.t } };
    pBack->AddPolyline(back, 4);
    pMember->Add(pBack);
    for (int i = 1; i <= teeth; ++i) {
        const int x = k.l + static_cast<int>(static_cast<long long>(k.W) * i / (teeth + 1));
        pMember->Add(MakeLineCurve(CPoint(x, k.b), CPoint(x, k.t + a)));
    }
    out.Add(pMember);
}

void CQuickShapeComb::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height, M(0) - V(0), M(0))));
    else
        Label(out, n, qsb::Format(L" %d", V(1) + 1));
}

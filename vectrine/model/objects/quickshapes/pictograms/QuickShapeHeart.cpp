#include "model/objects/quickshapes/pictograms/QuickShapeHeart.h"

#include "model/objects/quickshapes/pictograms/PercentPoint.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kHeartHandles[] = {
    { IDS_QS_HEART_CENTRE, CQuickShapeInfo::TrackLeft, 1000, 200, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeHeart::CQuickShapeHeart() : CQuickShapeInfo(kHeartHandles, 1, true, true, IDS_QS_KIND_HEART) {}

void CQuickShapeHeart::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const qsb::PercentBox p(k, 100);
    // The dip between the lobes.
    const CPoint s(k.l + MulDiv(50, k.W, 100), k.t + MulDiv(k.H, V(0), M(0)));
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(s);
    pCurve->AddCubic(p(60, 0), p(80, 0), p(90, 10), 1, 1, TRUE);
    pCurve->AddCubic(p(100, 20), p(100, 40), p(90, 60), 1, 1, TRUE);
    pCurve->AddCubic(p(83, 75), p(65, 90), p(50, 100), 1, 1, TRUE);
    pCurve->AddCubic(p(35, 90), p(17, 75), p(10, 60), 1, 1, TRUE);
    pCurve->AddCubic(p(0, 40), p(0, 20), p(10, 10), 1, 1, TRUE);
    pCurve->AddCubic(p(20, 0), p(40, 0), s, 1, 1, TRUE);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeHeart::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height, M(0) - V(0), M(0))));
}

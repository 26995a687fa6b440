#include "model/objects/quickshapes/pictograms/QuickShapeTear.h"

#include "model/objects/quickshapes/pictograms/PercentPoint.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kTearHandles[] = {
    { IDS_QS_TEAR_TAIL, CQuickShapeInfo::TrackTop, 100, 10, QCUnit::Percent, CQuickShapeInfo::Slider::PercentRaw },
};

} // namespace

CQuickShapeTear::CQuickShapeTear() : CQuickShapeInfo(kTearHandles, 1, true, true, IDS_QS_KIND_TEAR) {}

void CQuickShapeTear::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const qsb::PercentBox p(k, 100);
    const CPoint tail(k.l + MulDiv(k.W, V(0), M(0)), k.t);
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(tail);
    pCurve->AddCubic(p(70, 45), p(88, 50), p(96, 68), 1, 1, TRUE);
    pCurve->AddCubic(p(118, 110), p(-18, 110), p(4, 68), 1, 1, TRUE);
    pCurve->AddCubic(p(12, 50), p(30, 45), tail, 1, 1, TRUE);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeTear::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L"%d", V(0)));
}

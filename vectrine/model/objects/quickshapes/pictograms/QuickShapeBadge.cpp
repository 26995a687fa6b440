#include "model/objects/quickshapes/pictograms/QuickShapeBadge.h"

#include "model/objects/quickshapes/pictograms/PercentPoint.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kBadgeHandles[] = {
    { IDS_QS_BADGE_STYLE, CQuickShapeInfo::TrackTop, 4, 0, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeBadge::CQuickShapeBadge() : CQuickShapeInfo(kBadgeHandles, 1, true, true, IDS_QS_KIND_BADGE) {}

void CQuickShapeBadge::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const qsb::PercentBox p(k, 1000);
    // The style only picks the top edge, so it is taken as stored; unknown
    // styles draw the straight edge.
    int y1 = 100, y2 = 100;
    switch (GetHandle(0).value) {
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
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeBadge::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", GetHandle(0).value));
}

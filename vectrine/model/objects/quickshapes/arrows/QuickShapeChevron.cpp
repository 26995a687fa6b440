#include "model/objects/quickshapes/arrows/QuickShapeChevron.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

// The indents are percentages of the width whatever the maximum.
const CQuickShapeInfo::HandleSpec kChevronHandles[] = {
    { IDS_QS_CHEVRON_LEFT, CQuickShapeInfo::TrackLeft, 50, 50, QCUnit::Percent, CQuickShapeInfo::Slider::Plain, 0, true },
    { IDS_QS_CHEVRON_RIGHT, CQuickShapeInfo::TrackRight, 50, 0, QCUnit::Percent, CQuickShapeInfo::Slider::Plain, 0, true },
};

} // namespace

CQuickShapeChevron::CQuickShapeChevron() : CQuickShapeInfo(kChevronHandles, 2, true, true, IDS_QS_KIND_CHEVRON) {}

void CQuickShapeChevron::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int middle = k.t + MulDiv(k.H, 50, 100);
    const int quarter = k.l + MulDiv(k.W, 25, 100), threeQuarters = k.l + MulDiv(k.W, 75, 100);
    const CPoint points[] = { { k.l + MulDiv(k.W, V(0), 100), middle }, { quarter, k.t }, { threeQuarters, k.t },
                              { k.l + k.W - MulDiv(k.W, V(1), 100), middle }, { threeQuarters, k.b }, { quarter, k.b } };
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points, 6);
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeChevron::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %d", V(n == 0 ? 0 : 1)));
}

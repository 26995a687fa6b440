#include "model/objects/quickshapes/ellipses/QuickShapeMoon.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kMoonHandles[] = {
    { IDS_QS_MOON_PHASE, CQuickShapeInfo::TrackBottom, 1000, 300, QCUnit::Number, CQuickShapeInfo::Slider::Plain },
};

} // namespace

CQuickShapeMoon::CQuickShapeMoon() : CQuickShapeInfo(kMoonHandles, 1, true, true, IDS_QS_KIND_MOON) {}

void CQuickShapeMoon::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int a = MulDiv(k.W, V(0), M(0));
    auto* pCurve = new Q2DCurve;
    // The left half, then the terminator: a half ellipse whose horizontal
    // radius turns negative (mirrored inside the first) while a < W/2.
    AppendClockArc(*pCurve, k.W / 2, k.H / 2, 18000, 18000, k.cx(), k.cy());
    AppendClockArc(*pCurve, k.l + k.W / 2 + a - k.r, k.H / 2, 0, 18000, k.cx(), k.cy());
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeMoon::GetLabel(CString& out, int n) const
{
    out.Empty();
    if (n != 0)
        return;
    const int d = M(0) - V(0);
    const UINT id = d < 100 ? IDS_QS_MOON_FULL
                  : d < 400 ? IDS_QS_MOON_THREE_QUARTERS
                  : d < 600 ? IDS_QS_MOON_HALF
                  : d < 900 ? IDS_QS_MOON_QUARTER
                            : IDS_QS_MOON_NEW;
    out.LoadString(id);
}

#include "model/objects/quickshapes/ellipses/QuickShapeCylinder.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kCylinderHandles[] = {
    { IDS_QS_CYLINDER_RADIUS, CQuickShapeInfo::TrackLeft, 1000, 500, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
};

} // namespace

CQuickShapeCylinder::CQuickShapeCylinder() : CQuickShapeInfo(kCylinderHandles, 1, true, true, IDS_QS_KIND_CYLINDER) {}

void CQuickShapeCylinder::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int rx = k.W / 2;
    const int a = MulDiv(k.H / 2, V(0), M(0));  // vertical radius of the end ellipses
    auto* pSilhouette = new Q2DCurve;
    AppendClockArc(*pSilhouette, rx, a, 27000, 18000, k.cx(), k.t + a);
    AppendClockArc(*pSilhouette, rx, a, 9000, 18000, k.cx(), k.b - a);
    pSilhouette->AddClose();
    qsb::AppendMember(out, pSilhouette);
    auto* pRim = new Q2DCurve;
    AppendClockArc(*pRim, rx, a, 9000, 18000, k.cx(), k.t + a);
    qsb::AppendMember(out, pRim);
}

void CQuickShapeCylinder::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_height / 2, V(0), M(0))));
}

#include "model/objects/quickshapes/ellipses/QuickShapeEllipse.h"

#include "model/base/Angles.h"
#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kEllipseHandles[] = {
    { IDS_QS_ELLIPSE_ENCLOSED, CQuickShapeInfo::TrackLeft, 36000, 0, QCUnit::Degrees, CQuickShapeInfo::Slider::AngleLeftOut, 0, true },
    { IDS_QS_ELLIPSE_START, CQuickShapeInfo::TrackRight, 36000, 0, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle, 0, true },
};

} // namespace

CQuickShapeEllipse::CQuickShapeEllipse() : CQuickShapeInfo(kEllipseHandles, 2, true, true, IDS_QS_KIND_ELLIPSE) {}

void CQuickShapeEllipse::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    // Handle 0 holds the angle left out of the pie.
    const int sweep = V(0) - M(0);
    auto* pCurve = new Q2DCurve;
    pCurve->AppendEllipse(k.W / 2, k.H / 2, 45000 - NormaliseAngle(V(1)), sweep, k.cx(), k.cy());
    if (sweep != -36000)
        pCurve->AddLine(m_designRect.CenterPoint());
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeEllipse::GetLabel(CString& out, int n) const
{
    Label(out, n, qsb::Format(L" %u", kUnitDegrees, n == 0 ? M(0) - V(0) : V(1)));
}

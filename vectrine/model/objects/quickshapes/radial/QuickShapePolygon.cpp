#include "model/objects/quickshapes/radial/QuickShapePolygon.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/base/LtBase.h"

#include <Common/Angle.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kPolygonHandles[] = {
    { IDS_QS_POLYGON_SIDES, CQuickShapeInfo::TrackTop, 18, 10, QCUnit::Number, CQuickShapeInfo::Slider::Sides, 0, true },
    { IDS_QS_POLYGON_START, CQuickShapeInfo::TrackRight, 36000, 0, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle, 0, true },
};

} // namespace

CQuickShapePolygon::CQuickShapePolygon() : CQuickShapeInfo(kPolygonHandles, 2, true, true, IDS_QS_KIND_POLYGON) {}

void CQuickShapePolygon::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = MulDiv(60, 1, V(0) + 2);
    const double rx = k.W / 2, ry = k.H / 2;
    auto* pCurve = new Q2DCurve;
    for (int i = 0; i < n; ++i) {
        // 18000 + start puts the first vertex at 12 o'clock.
        const int a = V(1) + 18000 - i * (36000 / n);
        pCurve->AddLine(CPoint(k.cx() + RoundToInt(rx * QCAngle::Sin(a)), k.cy() + RoundToInt(ry * QCAngle::Sin(a + 9000))));
    }
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapePolygon::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", MulDiv(60, 1, V(0) + 2)));
    else
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(1)));
}

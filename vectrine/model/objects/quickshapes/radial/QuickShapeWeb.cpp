#include "model/objects/quickshapes/radial/QuickShapeWeb.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"
#include "model/base/LtBase.h"

#include <Common/Angle.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kWebHandles[] = {
    { IDS_QS_WEB_SIDES, CQuickShapeInfo::TrackTop, 18, 10, QCUnit::Number, CQuickShapeInfo::Slider::Sides, 0, true },
    { IDS_QS_WEB_START, CQuickShapeInfo::TrackLeft, 36000, 0, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle, 0, true },
    { IDS_QS_WEB_RINGS, CQuickShapeInfo::TrackBottom, 28, 6, QCUnit::Number, CQuickShapeInfo::Slider::Plain, 0, true },
};

} // namespace

CQuickShapeWeb::CQuickShapeWeb() : CQuickShapeInfo(kWebHandles, 3, false, false, IDS_QS_KIND_WEB) {}

void CQuickShapeWeb::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int n = MulDiv(60, 1, V(0) + 2);
    const int step = 36000 / n;
    int a = V(1) + 18000;
    const int rings = V(2);
    const int dx = (k.W / 2) / (rings + 1), dy = (k.H / 2) / (rings + 1);
    int qx = dx, qy = dy;
    auto point = [&](int angle) {
        return CPoint(k.cx() + RoundToInt(qx * QCAngle::Sin(angle)), k.cy() + RoundToInt(qy * QCAngle::Sin(angle + 9000)));
    };
    auto* pMember = new Q2DPolyCurve;
    for (int ring = 0; ring < rings; ++ring) {
        // The angle runs on from ring to ring, so when 36000 is not a
        // multiple of n each ring starts a little further round.
        auto* pRing = new Q2DCurve;
        for (int i = 0; i < n; ++i, a += step)
            pRing->AddLine(point(a));
        pRing->AddLine(pRing->GetPoint(0));
        pMember->Add(pRing);
        qx += dx;
        qy += dy;
    }
    const CPoint c(k.cx(), k.cy());
    for (int i = 0; i < n; ++i, a += step)
        pMember->Add(MakeLineCurve(c, point(a)));
    out.Add(pMember);
}

void CQuickShapeWeb::GetLabel(CString& out, int n) const
{
    if (n == 0)
        Label(out, n, qsb::Format(L" %d", MulDiv(60, 1, V(0) + 2)));
    else if (n == 1)
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, V(1)));
    else
        Label(out, n, qsb::Format(L" %d", V(2)));
}

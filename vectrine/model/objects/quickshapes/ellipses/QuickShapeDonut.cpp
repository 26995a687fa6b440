#include "model/objects/quickshapes/ellipses/QuickShapeDonut.h"

#include "model/base/Angles.h"
#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kDonutHandles[] = {
    { IDS_QS_DONUT_ENCLOSED, CQuickShapeInfo::TrackLeft, 36000, 9000, QCUnit::Degrees, CQuickShapeInfo::Slider::AngleLeftOutRange, 0, true },
    { IDS_QS_DONUT_RADIUS, CQuickShapeInfo::TrackTop, 1000, 333, QCUnit::Percent, CQuickShapeInfo::Slider::Percent },
    { IDS_QS_DONUT_START, CQuickShapeInfo::TrackRight, 36000, 0, QCUnit::Degrees, CQuickShapeInfo::Slider::Angle, 0, true },
};

} // namespace

CQuickShapeDonut::CQuickShapeDonut() : CQuickShapeInfo(kDonutHandles, 3, true, true, IDS_QS_KIND_DONUT) {}

void CQuickShapeDonut::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const int rx = k.W / 2, ry = k.H / 2;
    int e = M(0) - V(0);
    if (e == 0)
        e = NormaliseAngle(1000);  // the sector never vanishes
    const int s = NormaliseAngle(V(2));
    int irx = MulDiv(rx, V(1), M(1));
    if (irx == rx)
        irx = k.W / 20 != 0 ? rx - k.W / 20 : rx - 1;
    int iry = MulDiv(ry, V(1), M(1));
    if (iry == ry)
        iry = ry / 10 != 0 ? ry - ry / 10 : ry - 1;
    if (m_designRect.IsRectEmpty() || e < 0)
        return;
    if (e == 36000) {
        const CPoint c = m_designRect.CenterPoint();
        auto* pMember = new Q2DPolyCurve;
        pMember->Add(MakeEllipseCurve(rx, ry, c.x, c.y));
        if (irx > 0 && iry > 0)
            pMember->Add(MakeEllipseCurve(irx, iry, c.x, c.y));
        out.Add(pMember);
        return;
    }
    if (e > 36000)
        return;
    auto* pCurve = new Q2DCurve;
    AppendClockArc(*pCurve, rx, ry, s, e, k.cx(), k.cy());
    if (irx <= 0 || iry <= 0)
        pCurve->AddLine(CPoint(k.cx(), k.cy()));
    else
        AppendClockArc(*pCurve, irx, iry, AddAngles(s, NormaliseAngle(e)), -e, k.cx(), k.cy());
    pCurve->AddClose();
    qsb::AppendMember(out, pCurve);
}

void CQuickShapeDonut::GetLabel(CString& out, int n) const
{
    if (n == 1)
        Label(out, n, qsb::Format(L" %1.3h", MulDiv(m_width, V(1) / 2, M(1))));
    else
        Label(out, n, qsb::Format(L" %u", kUnitDegrees, n == 0 ? M(0) - V(0) : V(2)));
}

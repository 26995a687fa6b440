#include "model/objects/quickshapes/pictograms/QuickShapeClock.h"

#include "model/base/Angles.h"
#include "model/objects/quickshapes/QuickShapeBuild.h"

#include <Q2DArrayPoint.h>

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kClockHandles[] = {
    { IDS_QS_CLOCK_HOUR, CQuickShapeInfo::TrackLeft, 60, 15, QCUnit::Number, CQuickShapeInfo::Slider::PlainRanged },
    { IDS_QS_CLOCK_MINUTES, CQuickShapeInfo::TrackRight, 60, 42, QCUnit::Number, CQuickShapeInfo::Slider::PlainRanged },
};

// The tip of a hand at angle on the ellipse of radii (rx, ry), taken from
// the library's point list of that ellipse.
CPoint HandTip(int rx, int ry, int angle, CPoint centre)
{
    Q2DArrayPoint points;
    points.AppendEllipse(rx, ry, 0, 36000, -1, centre.x, centre.y);
    const int count = static_cast<int>(points.GetSize());
    if (count == 0)
        return centre;
    int i = MulDiv(count - 1, angle, 36000);
    if (i > 90)
        ++i;
    if (i >= count || i < 0)
        i = 0;
    return points[i];
}

CString ClockText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CQuickShapeClock::CQuickShapeClock() : CQuickShapeInfo(kClockHandles, 2, true, true, IDS_QS_KIND_CLOCK) {}

void CQuickShapeClock::BuildCurves(Q2DPolyPolyCurve& out) const
{
    const qsb::Box k(m_designRect);
    const CPoint c(k.cx(), k.cy());
    const CPoint centre = m_designRect.CenterPoint();
    auto* pMember = new Q2DPolyCurve;
    pMember->Add(MakeEllipseCurve(k.W / 2, k.H / 2, centre.x, centre.y));
    pMember->Add(MakeEllipseCurve(MulDiv(7, k.W, 16), MulDiv(7, k.H, 16), centre.x, centre.y));
    for (int mark = 230; mark < 36000; mark += 3000) {
        auto* pMark = new Q2DCurve;
        AppendClockArc(*pMark, MulDiv(17, k.W, 40), MulDiv(17, k.H, 40), NormaliseAngle(mark - 430), 400, c.x, c.y);
        AppendClockArc(*pMark, MulDiv(15, k.W, 40), MulDiv(15, k.H, 40), NormaliseAngle(mark), -460, c.x, c.y);
        pMark->AddClose();
        pMember->Add(pMark);
    }
    const int ha = MulDiv(36000, V(0), M(0)), ma = MulDiv(36000, V(1), M(1));
    const CPoint hourTip = HandTip(MulDiv(5, k.W, 18), MulDiv(5, k.H, 18), ha, c);
    const CPoint minuteTip = HandTip(MulDiv(7, k.W, 18), MulDiv(7, k.H, 18), ma, c);
    const int hubX = k.W / 25, hubY = k.H / 25;
    auto* pHands = new Q2DCurve;
    pHands->StartCurve(minuteTip);
    AppendClockArc(*pHands, hubX, hubY, NormaliseAngle(ma + 2000), ha - ma - 4000, c.x, c.y);
    pHands->AddLine(hourTip);
    AppendClockArc(*pHands, hubX, hubY, NormaliseAngle(ha + 2000), ma - ha + 32000, c.x, c.y);
    pHands->AddLine(minuteTip);
    pHands->AddClose();
    pMember->Add(pHands);
    out.Add(pMember);
}

void CQuickShapeClock::GetLabel(CString& out, int n) const
{
    out.Empty();
    if (n != 0 && n != 1)
        return;
    const int a = MulDiv(3600, V(0), M(0));  // tenths of a degree
    const int b = MulDiv(3600, V(1), M(1));
    const int minutes = MulDiv(b, 1, 60);
    int hour = a / 300;
    const int shown = hour == 0 ? 12 : hour;
    const int next = hour == 12 ? 12 : hour + 1;
    if (minutes == 0 || minutes == 60)
        out.Format(ClockText(IDS_QS_CLOCK_OCLOCK), shown);
    else if (minutes == 15)
        out.Format(ClockText(IDS_QS_CLOCK_QUARTER_PAST), shown);
    else if (minutes == 30)
        out.Format(ClockText(IDS_QS_CLOCK_HALF_PAST), shown);
    else if (minutes == 45)
        out.Format(ClockText(IDS_QS_CLOCK_QUARTER_TO), next);
    else if (minutes > 30)
        minutes == 59 ? out.Format(ClockText(IDS_QS_CLOCK_MINUTE_TO), next)
                      : out.Format(ClockText(IDS_QS_CLOCK_MINUTES_TO), 60 - minutes, next);
    else {
        hour = hour == 0 ? 12 : hour == 12 ? 11 : hour;
        if (b < 80)
            out.Format(ClockText(IDS_QS_CLOCK_MINUTE_PAST), hour);
        else
            out.Format(ClockText(IDS_QS_CLOCK_MINUTES_PAST), minutes == 1 ? 2 : minutes, hour);
    }
}

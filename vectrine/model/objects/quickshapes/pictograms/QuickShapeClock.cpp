/*
 * Declares the two hands of the clock and words the time they show as a spoken phrase. Both
 * handles are converted to angles, then to an hour and a minute, which select a format from the
 * string table. Either handle therefore gets the same label, the whole time.
 */
#include "model/objects/quickshapes/pictograms/QuickShapeClock.h"

#include "model/objects/quickshapes/QuickShapeBuild.h"

namespace qsb = QuickShapeBuild;

namespace {

const CQuickShapeInfo::HandleSpec kClockHandles[] = {
    { IDS_QS_CLOCK_HOUR, CQuickShapeInfo::TrackLeft, QCUnit::Number, CQuickShapeInfo::Slider::PlainRanged },
    { IDS_QS_CLOCK_MINUTES, CQuickShapeInfo::TrackRight, QCUnit::Number, CQuickShapeInfo::Slider::PlainRanged },
};

CString ClockText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CQuickShapeClock::CQuickShapeClock() : CQuickShapeInfo(14, kClockHandles, IDS_QS_KIND_CLOCK) {}

void CQuickShapeClock::GetLabel(CString& out, int n) const
{
    out.Empty();
    if (n != 0 && n != 1)
        return;
    const int a = MulDiv(3600, V(0), M(0));  // tenths of a degree
    const int b = MulDiv(3600, V(1), M(1));
    // A minute is 60 tenths of a degree and MulDiv rounds to nearest, so b from 3570 up gives 60,
    // which is treated as 0 below.
    const int minutes = MulDiv(b, 1, 60);
    // An hour spans 300 tenths. Hands at a quarter and three quarters of their range give a = 900
    // and b = 2700: hour 3, minute 45, so "quarter to" with next = 4.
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
        // Here b is at least 30. Values from 80 to 89 still round to one minute but take the
        // plural text, with 2 as the number.
        if (b < 80)
            out.Format(ClockText(IDS_QS_CLOCK_MINUTE_PAST), hour);
        else
            out.Format(ClockText(IDS_QS_CLOCK_MINUTES_PAST), minutes == 1 ? 2 : minutes, hour);
    }
}

/*
 * Converts positions counted in ticks to text and back, as hours, minutes and seconds, as a frame
 * count, or as whole seconds with the frames left over. The time parsers try the longest form
 * first, add up magnitudes with overflow checks and apply the sign last. Only StringToTPos reports
 * failure; the Unformat functions answer it with a default position.
 */
#include "AVUI/TimeText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace QuarnAV::UI {

namespace {

constexpr LONGLONG kTicksPerSecond = 8820000000LL;
constexpr LONGLONG kTicksPerMinute = 60 * kTicksPerSecond;
constexpr LONGLONG kTicksPerHour = 60 * kTicksPerMinute;

LONGLONG RoundHalfUp(double value)
{
    return static_cast<LONGLONG>(std::floor(value + 0.5));
}

bool HasMinus(const wchar_t* text)
{
    // A minus anywhere makes the whole time negative. In "-0:00:05" the hours scan as plain 0, so
    // the sign can be found only in the text.
    return text && std::wcschr(text, L'-') != nullptr;
}

// Pasted text may name a time no position holds: such a sum is refused
// rather than wrapped round.
bool AddScaled(LONGLONG& sum, long long count, LONGLONG unit)
{
    LONGLONG scaled = 0;
    // LLONG_MIN has no positive counterpart, so the nearest value is used. On failure the sum may
    // hold a wrapped result and must be dropped.
    const long long magnitude = count == LLONG_MIN ? LLONG_MAX : std::llabs(count);
    return !__builtin_mul_overflow(static_cast<LONGLONG>(magnitude), unit, &scaled) &&
           !__builtin_add_overflow(sum, scaled, &sum);
}

} // namespace

CString TPosToString(const CTPos& pos, int precision)
{
    const bool general = precision < 0;
    if (general)
        precision = 7;
    double seconds = static_cast<double>(pos.Ticks()) * (1.0 / static_cast<double>(kTicksPerSecond));
    const bool negative = seconds < 0;
    if (negative)
        seconds = -seconds;
    LONGLONG scale = 1;
    for (int i = 0; i < precision; ++i)
        scale *= 10;
    // Rounded before it is split, so that a carry reaches the minutes: 59.9996 at precision 3
    // becomes 60000 units and prints as 0:01:00.000, not 0:00:60.000.
    const LONGLONG units = RoundHalfUp(seconds * static_cast<double>(scale));
    const LONGLONG hours = units / (3600 * scale);
    LONGLONG rest = units - hours * 3600 * scale;
    const LONGLONG minutes = rest / (60 * scale);
    rest -= minutes * 60 * scale;
    const double secs = static_cast<double>(rest) / static_cast<double>(scale);
    const wchar_t* sign = negative ? L"-" : L"";
    const wchar_t* pad = secs < 10 ? L"0" : L"";
    CString text;
    if (general)
        text.Format(L"%s%01d:%02d:%s%.7g", sign, int(hours), int(minutes), pad, secs);
    else
        text.Format(L"%s%01d:%02d:%s%.*f", sign, int(hours), int(minutes), pad, precision, secs);
    return text;
}

CString FormatTime(const CTPos& pos)
{
    return TPosToString(pos, 3);
}

bool StringToTPos(const wchar_t* text, CTPos& pos)
{
    if (!text)
        return false;
    long hours = 0, minutes = 0;
    double seconds = 0;
    if (std::swscanf(text, L"%ld:%ld:%lf", &hours, &minutes, &seconds) < 3) {
        // A failed scan has already filled its first fields. "1:30" puts 1 in hours, which must be
        // cleared before the next scan reads it as minutes.
        hours = 0;
        if (std::swscanf(text, L"%ld:%lf", &minutes, &seconds) < 2) {
            minutes = 0;
            if (std::swscanf(text, L"%lf", &seconds) < 1)
                return false;
        }
    }
    const double secondTicks = std::fabs(seconds) * static_cast<double>(kTicksPerSecond);
    // Keeps the cast in RoundHalfUp within 64 bits; written with a negation so that a NaN is
    // refused as well.
    if (!(secondTicks < 9.0e18))
        return false;
    LONGLONG ticks = RoundHalfUp(secondTicks);
    if (!AddScaled(ticks, minutes, kTicksPerMinute) || !AddScaled(ticks, hours, kTicksPerHour))
        return false;
    if (HasMinus(text))
        ticks = -ticks;
    pos = CTPos(ticks);
    return true;
}

CTPos UnformatTime(const CString& text)
{
    CTPos pos;
    // Callers that must tell unreadable text from a real time need StringToTPos.
    return StringToTPos(text, pos) ? pos : CTPos();
}

CString FormatFrames(const CTPos& pos, const CTDur& frame)
{
    // The whole frames and the rest share their sign, so the truncated sum of
    // the two is the whole frames: no floating point, which would not hold
    // the largest counts.
    CString text;
    // Both cases would break the division: a zero frame, and the lowest position divided by -1,
    // whose result does not fit.
    if (frame.Ticks() == 0 || (frame.Ticks() == -1 && pos.Ticks() == LLONG_MIN))
        return L"0";
    text.Format(L"%lld", static_cast<long long>(pos.Ticks() / frame.Ticks()));
    return text;
}

CTPos UnformatFrames(const CString& text, const CTDur& frame)
{
    // Text without a leading number counts as 0 frames.
    const long long count = std::wcstoll(text.GetString(), nullptr, 10);
    LONGLONG ticks = 0;
    if (__builtin_mul_overflow(static_cast<LONGLONG>(count), frame.Ticks(), &ticks))
        return CTPos();
    return CTPos(ticks);
}

CString FormatTimeAndFrames(const CTPos& pos, const CTDur& frame)
{
    // Cut towards zero. With 352800000 ticks to a frame, 13230000000 ticks are 1 whole second and
    // 12.5 frames, printed as 0:00:01/12.
    const LONGLONG whole =
        static_cast<LONGLONG>(static_cast<double>(pos.Ticks()) * (1.0 / static_cast<double>(kTicksPerSecond)));
    CString text = TPosToString(CTPos(whole * kTicksPerSecond), 0);
    // Zero whole seconds carry no sign, so it is added by hand.
    if (whole == 0 && pos.Ticks() < 0)
        text = L"-" + text;
    LONGLONG frames = 0;
    if (frame.Ticks() != 0) {
        const LONGLONG rest = pos.Ticks() - whole * kTicksPerSecond;
        frames = rest / frame.Ticks();
    }
    CString part;
    part.Format(L"/%02lld", static_cast<long long>(std::llabs(frames)));
    return text + part;
}

CTPos UnformatTimeAndFrames(const CString& text, const CTDur& frame)
{
    long hours = 0, minutes = 0, seconds = 0, frames = 0;
    const wchar_t* s = text.GetString();
    // The frame part is optional, so each scan asks for one field fewer than it has. "1:02/5"
    // stops here after two fields and is read by the next form as 1 minute, 2 seconds, 5 frames.
    if (std::swscanf(s, L"%ld:%ld:%ld/%ld", &hours, &minutes, &seconds, &frames) < 3) {
        hours = 0;
        minutes = seconds = frames = 0;
        if (std::swscanf(s, L"%ld:%ld/%ld", &minutes, &seconds, &frames) < 2) {
            minutes = seconds = frames = 0;
            if (std::swscanf(s, L"%ld/%ld", &seconds, &frames) < 1)
                return CTPos();
        }
    }
    LONGLONG ticks = 0;
    if (!AddScaled(ticks, frames, std::llabs(frame.Ticks())) || !AddScaled(ticks, seconds, kTicksPerSecond) ||
        !AddScaled(ticks, minutes, kTicksPerMinute) || !AddScaled(ticks, hours, kTicksPerHour))
        return CTPos();
    if (HasMinus(s))
        ticks = -ticks;
    return CTPos(ticks);
}

} // namespace QuarnAV::UI

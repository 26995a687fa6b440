// Calendar arithmetic shared by the time classes: proleptic Gregorian days
// counted from 1970-01-01, and the FILETIME epoch. Private to the library.
#pragma once
#include <windef.h>
#include <ctime>
#include <string>

namespace AfxTime {

inline constexpr LONGLONG kSecondsPerDay = 86400;
// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
inline constexpr LONGLONG kFileTimeEpochOffset = 11644473600LL;
inline constexpr LONGLONG kFileTimeTicksPerSecond = 10000000LL;

// Days from 1970-01-01 to y-m-d (month 1..12, any day; negative before 1970).
constexpr LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) noexcept
{
    y -= m <= 2;
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

struct Civil {
    LONGLONG year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};

constexpr Civil CivilFromDays(LONGLONG z) noexcept
{
    z += 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const LONGLONG y = static_cast<LONGLONG>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Civil{ y + (m <= 2), m, d };
}

constexpr bool IsLeapYear(LONGLONG y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned DaysInMonth(LONGLONG y, unsigned m) noexcept
{
    constexpr unsigned kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
constexpr int WeekdayFromDays(LONGLONG z) noexcept
{
    const int r = static_cast<int>((z + 4) % 7);  // 1970-01-01 was a Thursday
    return r < 0 ? r + 7 : r;
}

// Floor division, for splitting negative second counts into days.
constexpr LONGLONG FloorDiv(LONGLONG a, LONGLONG b) noexcept { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Fills every field of a struct tm from seconds since 1970 in UTC.
void TmFromUnixSeconds(LONGLONG seconds, struct tm &out) noexcept;

// The run time's strftime codes rewritten for this C library: the '#' flag
// (no leading zeros, long date forms) and %c as short date and time.
std::wstring TranslateStrftimeFormat(const wchar_t *pszFormat);
// wcsftime into a string of any length; empty for an empty result.
std::wstring FormatTm(const wchar_t *pszFormat, const struct tm &t);

// %D, %H, %M, %S (%#H... unpadded) and %% of a span; shared by both span classes.
std::wstring FormatTimeSpan(const wchar_t *pszFormat, LONGLONG days, LONG hours, LONG minutes, LONG seconds);

}  // namespace AfxTime

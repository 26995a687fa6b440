// Calendar and clock arithmetic shared by the time and file layers: the
// proleptic Gregorian calendar with days counted from 1970-01-01, and FILETIME
// ticks (100 ns since 1601-01-01 UTC).
#pragma once
#include <cstdint>

inline constexpr int64_t kVnFileTimeTicksPerSecond = 10000000;
inline constexpr int64_t kVnSecondsFrom1601To1970 = 11644473600;
inline constexpr int64_t kVnTicksFrom1601To1970 = kVnSecondsFrom1601To1970 * kVnFileTimeTicksPerSecond;

// The FILETIME ticks of a time given in seconds and nanoseconds since 1970.
constexpr int64_t VnFileTimeTicks(int64_t seconds, int64_t nanoseconds) noexcept
{
    return kVnTicksFrom1601To1970 + seconds * kVnFileTimeTicksPerSecond + nanoseconds / 100;
}

// Days from 1970-01-01 to y-m-d (month 1..12, any day; negative before 1970).
constexpr int64_t VnDaysFromCivil(int64_t y, unsigned m, unsigned d) noexcept
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct VnCivilDate {
    int64_t year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};

// The date of a day counted from 1970-01-01.
constexpr VnCivilDate VnCivilFromDays(int64_t z) noexcept
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return VnCivilDate{ y + (m <= 2), m, d };
}

constexpr bool VnIsLeapYear(int64_t y) noexcept
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Month 1..12.
constexpr unsigned VnDaysInMonth(int64_t y, unsigned m) noexcept
{
    constexpr unsigned kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && VnIsLeapYear(y) ? 29 : kDays[m - 1];
}

// The day of the week of a day counted from 1970-01-01; 0 is Sunday.
constexpr int VnWeekdayFromDays(int64_t days) noexcept
{
    const int r = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
    return r < 0 ? r + 7 : r;
}

// Clocks and calendar conversions.
#include <vncalendar.h>
#include <windows.h>

#include <ctime>

namespace {

// Ticks are the units of a FILETIME: 100 ns each, counted from 1601-01-01.
constexpr int64_t kTicksPerSecond = kVnFileTimeTicksPerSecond;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr int64_t kUnixEpochTicks = kVnTicksFrom1601To1970;
constexpr int64_t kDaysFrom1601To1970 = kVnSecondsFrom1601To1970 / 86400;

// A value with its top bit set comes out negative, which FileTimeToSystemTime refuses.
int64_t Ticks(const FILETIME &ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

// The month is checked before VnDaysInMonth gets it. wDayOfWeek is not looked at, so callers need
// not fill it in. JoinTicks relies on this check having passed.
bool ValidSystemTime(const SYSTEMTIME &st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= VnDaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
           st.wMilliseconds < 1000;
}

// The ticks must not be negative, as division would then leave a negative remainder. For one day
// and 3661 s, days is 1, which gives 1601-01-02 and weekday (1 + 1) % 7 = 2, a Tuesday; the rest
// gives 1:01:01.
void SplitTicks(int64_t ticks, SYSTEMTIME &st)
{
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    const VnCivilDate date = VnCivilFromDays(days - kDaysFrom1601To1970);
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    st.wDay = static_cast<WORD>(date.day);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

// The reverse of SplitTicks, which leaves wDayOfWeek out. 1601-01-01 00:00:01.005 gives 10000000 +
// 5 * 10000 = 10050000.
int64_t JoinTicks(const SYSTEMTIME &st)
{
    int64_t days = VnDaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
    return days * kTicksPerDay + ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond +
           st.wMilliseconds * 10000LL;
}

int64_t NowTicks()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return VnFileTimeTicks(ts.tv_sec, ts.tv_nsec);
}

// The local offset from UTC in force now, in seconds.
long CurrentOffset()
{
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    // Positive east of Greenwich: 3600 for UTC+1. The Bias of a time zone has the opposite sign
    // and counts minutes.
    return local.tm_gmtoff;
}

// This clock does not jump when the date is set, so differences between two readings stay
// meaningful. Its zero point is not a calendar date.
uint64_t MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// A tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024. It holds no
// fraction of a second, hence the separate milliseconds.
void FromTm(const tm &t, WORD milliseconds, SYSTEMTIME &st)
{
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = milliseconds;
}

} // namespace

DWORD GetTickCount()
{
    // The cast keeps the low 32 bits, so the count starts again at 0 after 2^32 ms, about 49.7
    // days. Unsigned subtraction of two readings still gives the right span across that point.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u);
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1000000u;
}

DWORD timeGetTime()
{
    return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount)
{
    if (!lpPerformanceCount) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // Dividing by 100 gives ten million counts per second, the rate that QueryPerformanceFrequency
    // reports; the two have to change together.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds() / 100u);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency)
{
    if (!lpFrequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpFrequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    *lpSystemTimeAsFileTime = FromTicks(NowTicks());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    SplitTicks(NowTicks(), *lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    // One reading supplies both the seconds and the milliseconds, so they cannot come from
    // different sides of a second's turn.
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    FromTm(local, static_cast<WORD>(ts.tv_nsec / 1000000), *lpSystemTime);
}

BOOL FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime || Ticks(*lpFileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SplitTicks(Ticks(*lpFileTime), *lpSystemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime)
{
    if (!lpSystemTime || !lpFileTime || !ValidSystemTime(*lpSystemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = FromTicks(JoinTicks(*lpSystemTime));
    return TRUE;
}

// Applies the offset in force now, not the one at the file's date, as Windows does: a July time
// converted in winter moves by the winter offset. LocalFileTimeToFileTime reverses it exactly as
// long as the offset has not changed in between.
BOOL FileTimeToLocalFileTime(const FILETIME *lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpLocalFileTime = FromTicks(Ticks(*lpFileTime) + CurrentOffset() * kTicksPerSecond);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME *lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = FromTicks(Ticks(*lpLocalFileTime) - CurrentOffset() * kTicksPerSecond);
    return TRUE;
}

// Compares as unsigned, so a time with its top bit set sorts after the others.
LONG CompareFileTime(const FILETIME *lpFileTime1, const FILETIME *lpFileTime2)
{
    uint64_t a = static_cast<uint64_t>(Ticks(*lpFileTime1));
    uint64_t b = static_cast<uint64_t>(Ticks(*lpFileTime2));
    return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION *lpTimeZoneInformation,
                                     const SYSTEMTIME *lpUniversalTime, LPSYSTEMTIME lpLocalTime)
{
    if (!lpUniversalTime || !lpLocalTime || !ValidSystemTime(*lpUniversalTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ticks = JoinTicks(*lpUniversalTime);
    if (lpTimeZoneInformation) {
        // Bias is what must be added to local time to get UTC, so here it is subtracted: with -60,
        // 12:00 becomes 13:00.
        ticks -= static_cast<int64_t>(lpTimeZoneInformation->Bias) * 60 * kTicksPerSecond;
        // A time early in 1601 can fall before tick zero, such as 02:00 on the first day with a
        // Bias of 300.
        if (ticks < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        SplitTicks(ticks, *lpLocalTime);
        return TRUE;
    }
    time_t seconds = static_cast<time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
    // Without a zone the system's own is used, and localtime_r picks the offset valid at that
    // moment, daylight time included.
    tm local;
    if (!localtime_r(&seconds, &local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FromTm(local, lpUniversalTime->wMilliseconds, *lpLocalTime);
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION *lpTimeZoneInformation,
                                     const SYSTEMTIME *lpLocalTime, LPSYSTEMTIME lpUniversalTime)
{
    if (!lpLocalTime || !lpUniversalTime || !ValidSystemTime(*lpLocalTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpTimeZoneInformation) {
        int64_t ticks = JoinTicks(*lpLocalTime) + static_cast<int64_t>(lpTimeZoneInformation->Bias) * 60 * kTicksPerSecond;
        if (ticks < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        SplitTicks(ticks, *lpUniversalTime);
        return TRUE;
    }
    tm local = {};
    local.tm_year = lpLocalTime->wYear - 1900;
    local.tm_mon = lpLocalTime->wMonth - 1;
    local.tm_mday = lpLocalTime->wDay;
    local.tm_hour = lpLocalTime->wHour;
    local.tm_min = lpLocalTime->wMinute;
    local.tm_sec = lpLocalTime->wSecond;
    // -1 lets mktime find out whether daylight time applies on that date; 0 or more would claim to
    // know.
    local.tm_isdst = -1;
    time_t seconds = mktime(&local);
    int64_t ticks = kUnixEpochTicks + static_cast<int64_t>(seconds) * kTicksPerSecond + lpLocalTime->wMilliseconds * 10000LL;
    if (ticks < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SplitTicks(ticks, *lpUniversalTime);
    return TRUE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation)
{
    if (!lpTimeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    // Must come first: it fills timezone, daylight and tzname, which are read below.
    tzset();
    TIME_ZONE_INFORMATION &tz = *lpTimeZoneInformation;
    tz = {};
    // timezone holds the seconds west of UTC in standard time: 18000 for UTC-5 gives a Bias of
    // 300.
    tz.Bias = static_cast<LONG>(timezone / 60);
    tz.DaylightBias = daylight ? -60 : 0;
    for (int k = 0; k < 2; ++k) {
        WCHAR *name = k == 0 ? tz.StandardName : tz.DaylightName;
        const char *source = tzname[k] ? tzname[k] : "";
        // Stops at 31 characters; the structure was cleared, so the last of the 32 stays null.
        for (int i = 0; i < 31 && source[i]; ++i)
            name[i] = static_cast<WCHAR>(static_cast<unsigned char>(source[i]));
    }
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    // daylight only says whether the zone has daylight rules; whether they apply today comes from
    // tm_isdst.
    if (!daylight)
        return TIME_ZONE_ID_UNKNOWN;
    return local.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

// Packs 2024-03-15 as (44 << 9) | (3 << 5) | 15 = 0x586F, and 13:45:30 as (13 << 11) | (45 << 5) |
// 15 = 0x6DAF. Seconds are stored halved, so an odd one is rounded down.
BOOL FileTimeToDosDateTime(const FILETIME *lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime)
{
    SYSTEMTIME st;
    // FileTimeToSystemTime refuses a null time and must succeed before st is read. The year has 7
    // bits, which reach from 1980 to 1980 + 127 = 2107.
    if (!lpFatDate || !lpFatTime || !FileTimeToSystemTime(lpFileTime, &st) || st.wYear < 1980 || st.wYear > 2107) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *lpFatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}

// The bit fields can hold values that no calendar or clock has, such as month 0 or minute 63. They
// are unpacked as they are, and SystemTimeToFileTime refuses them, along with a null result
// pointer.
BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime)
{
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(1980 + (wFatDate >> 9));
    st.wMonth = static_cast<WORD>((wFatDate >> 5) & 0x0F);
    st.wDay = static_cast<WORD>(wFatDate & 0x1F);
    st.wHour = static_cast<WORD>(wFatTime >> 11);
    st.wMinute = static_cast<WORD>((wFatTime >> 5) & 0x3F);
    st.wSecond = static_cast<WORD>((wFatTime & 0x1F) * 2);
    return SystemTimeToFileTime(&st, lpFileTime);
}

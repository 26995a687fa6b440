// FILETIME, SYSTEMTIME and the clocks.
#include <vncalendar.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Splits a 64-bit count of 100 ns ticks into halves, low half first as FILETIME declares them:
// 0x100000000 gives low 0 and high 1.
FILETIME Ft(uint64_t ticks)
{
    return { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

// The inverse of Ft. The high half is widened before the shift, because shifting a 32-bit value by
// 32 is undefined.
uint64_t Ticks(const FILETIME &ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A tick count and the fields it should break down into. The weekday stands before the day, as in
// SYSTEMTIME.
struct Moment {
    uint64_t ticks;
    WORD year, month, dayOfWeek, day, hour, minute, second, ms;
};

} // namespace

TEST(Calendar, DaysAndDatesAgreeAcrossCenturies)
{
    struct Case {
        int64_t year;
        unsigned month, day;
        int64_t days;
        int weekday;
    };
    // Each row gives a date, its distance in days from 1 January 1970 and its weekday, with Sunday
    // as 0. Dates before 1970 need a remainder that is never negative: for -25569, adding 4 for
    // Thursday gives -25565, which is 6 modulo 7, a Saturday.
    const Case cases[] = {
        { 1970, 1, 1, 0, 4 },
        { 1601, 1, 1, -134774, 1 },
        { 1899, 12, 30, -25569, 6 },
        { 2000, 2, 29, 11016, 2 },
        { 2100, 3, 1, 47541, 1 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VnDaysFromCivil(c.year, c.month, c.day), c.days) << c.year;
        const VnCivilDate date = VnCivilFromDays(c.days);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(VnWeekdayFromDays(c.days), c.weekday) << c.year;
    }
    // Converts about 16500 day numbers to dates and back, reaching some 2190 years to either side
    // of 1970. The step of 97 is no multiple of 7, so the samples pass through all weekdays.
    for (int64_t d = -800000; d <= 800000; d += 97) {
        const VnCivilDate date = VnCivilFromDays(d);
        ASSERT_EQ(VnDaysFromCivil(date.year, date.month, date.day), d);
        ASSERT_LE(date.day, VnDaysInMonth(date.year, date.month));
    }
    // Century years are leap years only when divisible by 400, so 1900 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(VnDaysInMonth(1900, 2), 28u);
    EXPECT_EQ(VnDaysInMonth(2000, 2), 29u);
    // The 134774 days from 1601 to 1970, times 86400 seconds, times 10000000 ticks a second.
    EXPECT_EQ(VnFileTimeTicks(0, 0), 116444736000000000);
    // The second argument is in nanoseconds: 250 ns make two whole ticks of 100 ns, and the
    // remaining 50 are dropped.
    EXPECT_EQ(VnFileTimeTicks(1, 250), 116444736000000000 + 10000000 + 2);
}

TEST(FileTimes, ConvertToAndFromSystemTimes)
{
    const Moment moments[] = {
        { 0, 1601, 1, 1, 1, 0, 0, 0, 0 },                              // the epoch, a Monday
        { 116444736000000000ull, 1970, 1, 4, 1, 0, 0, 0, 0 },          // the Unix epoch, a Thursday
        { 125911584000000000ull, 2000, 1, 6, 1, 0, 0, 0, 0 },          // a Saturday
        { 125963013607890000ull, 2000, 2, 2, 29, 12, 36, 0, 789 },                  // a leap day
        { 137919572480000000ull, 2038, 1, 2, 19, 3, 14, 8, 0 },        // 2^31 s after 1970
        { 0x7FFFFFFFFFFFFFFFull, 30828, 9, 4, 14, 2, 48, 5, 477 },     // the last valid FILETIME
    };
    for (const Moment &m : moments) {
        SYSTEMTIME st = {};
        FILETIME ft = Ft(m.ticks);
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << m.ticks;
        EXPECT_EQ(st.wYear, m.year) << m.ticks;
        EXPECT_EQ(st.wMonth, m.month) << m.ticks;
        EXPECT_EQ(st.wDayOfWeek, m.dayOfWeek) << m.ticks;
        EXPECT_EQ(st.wDay, m.day) << m.ticks;
        EXPECT_EQ(st.wHour, m.hour) << m.ticks;
        EXPECT_EQ(st.wMinute, m.minute) << m.ticks;
        EXPECT_EQ(st.wSecond, m.second) << m.ticks;
        EXPECT_EQ(st.wMilliseconds, m.ms) << m.ticks;
        FILETIME back;
        // The last row can be converted to a SYSTEMTIME but not back.
        if (m.year > 30827) {
            // Beyond the years a SYSTEMTIME may give, as on Windows.
            EXPECT_FALSE(SystemTimeToFileTime(&st, &back));
            continue;
        }
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        // A SYSTEMTIME has no field finer than the millisecond, which is 10000 ticks, so any
        // smaller part is lost on the way.
        EXPECT_EQ(Ticks(back), m.ticks - m.ticks % 10000) << "whole milliseconds survive";
    }
    SYSTEMTIME st;
    // One tick past the last row above. The top bit is now set, which would make the count
    // negative as a signed number.
    FILETIME tooLate = Ft(0x8000000000000000ull);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FileTimes, SystemTimesWithImpossibleFieldsAreRefused)
{
    // The time of day defaults to midnight, so an entry needs to name only the fields up to the
    // one it gets wrong.
    auto make = [](WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
        SYSTEMTIME st = {};
        st.wYear = y;
        st.wMonth = mo;
        st.wDay = d;
        st.wHour = h;
        st.wMinute = mi;
        st.wSecond = s;
        st.wMilliseconds = ms;
        st.wDayOfWeek = 6;  // ignored
        return st;
    };
    // Each entry breaks a single rule: month 13, 29 February in a common year, 31 April, day 0,
    // hour 24, minute 60, second 60, millisecond 1000, and the day before the 1601 epoch.
    const SYSTEMTIME bad[] = { make(2001, 13, 1), make(1900, 2, 29), make(2001, 4, 31), make(2001, 1, 0),
                               make(2001, 1, 1, 24), make(2001, 1, 1, 0, 60), make(2001, 1, 1, 0, 0, 60),
                               make(2001, 1, 1, 0, 0, 0, 1000), make(1600, 12, 31) };
    for (const SYSTEMTIME &st : bad) {
        FILETIME ft;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The counterpart to 1900 above: 2000 is a leap year, so the same day is accepted.
    SYSTEMTIME leap = make(2000, 2, 29);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

TEST(FileTimes, CompareAndLocalConversions)
{
    // a has the larger low half (100 against 0) and b the larger high half (0 against 1), so the
    // order comes out right only if the high halves decide first.
    FILETIME a = Ft(100), b = Ft(0x100000000ull);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);

    FILETIME now, local, back;
    GetSystemTimeAsFileTime(&now);
    ASSERT_TRUE(FileTimeToLocalFileTime(&now, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Ticks(back), Ticks(now));

    WORD date = 0, time = 0;
    SYSTEMTIME st = { 2004, 7, 0, 14, 9, 30, 17, 0 };
    FILETIME ft, fromDos;
    SystemTimeToFileTime(&st, &ft);
    // DOS times store seconds halved, so 17 becomes 8 and reads back as 16. The lost second is
    // 10000000 ticks.
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, &fromDos));
    EXPECT_EQ(Ticks(ft) - Ticks(fromDos), 10000000u);  // two-second steps
}

TEST(Clocks, AreMonotonicAndAgreeWithEachOther)
{
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // At 10 MHz one count is 100 ns, so the 5 ms sleep below must add at least 5 * 10000 counts.
    EXPECT_EQ(frequency.QuadPart, 10000000);
    QueryPerformanceCounter(&first);
    ULONGLONG tick = GetTickCount64();
    Sleep(5);
    QueryPerformanceCounter(&second);
    EXPECT_GE(second.QuadPart - first.QuadPart, 5 * 10000);
    EXPECT_GE(GetTickCount64(), tick + 5);
    // GetTickCount is compared with the low 32 bits of GetTickCount64. Either clock may be read a
    // millisecond after the other, and an unsigned difference the wrong way round wraps to a huge
    // number, so both directions are tried.
    EXPECT_EQ(static_cast<DWORD>(GetTickCount64()) - GetTickCount() <= 1 ||
                  GetTickCount() - static_cast<DWORD>(GetTickCount64()) <= 1,
              true);

    SYSTEMTIME st;
    FILETIME now, fromSystem;
    GetSystemTimeAsFileTime(&now);
    GetSystemTime(&st);
    SystemTimeToFileTime(&st, &fromSystem);
    // GetSystemTime drops what is below a millisecond, so its result can lie slightly before now.
    // Adding a second first keeps the unsigned difference from wrapping, and a range of -1 s to +1
    // s becomes 0 to 20000000 ticks.
    EXPECT_LT(Ticks(fromSystem) - Ticks(now) + 10000000, 20000000u);  // within a second
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_GE(local.wYear, 2020);
}

// Times of day by pictures.
#include <datetimeapi.h>

namespace {

TEST(TimeFormat, PicturesWriteTheTimeOfDay)
{
    SYSTEMTIME time {};
    time.wHour = 15;
    time.wMinute = 3;
    time.wSecond = 25;
    time.wMilliseconds = 400;
    struct Case {
        const wchar_t *picture;
        DWORD flags;
        const wchar_t *expected;
    };
    // Doubled letters pad with a zero, so 15 hours give "03" for hh but "3" for h. A single t
    // writes only the first letter of the marker, and two quotes inside quoted text write one
    // apostrophe. Suppressing the marker keeps the space before it. A null picture takes the
    // locale's own format.
    const Case cases[] = {
        { L"mm:ss", 0, L"03:25" },
        { L"m:s", 0, L"3:25" },
        { L"h:mm tt", 0, L"3:03 PM" },
        { L"hh'h'mm t", 0, L"03h03 P" },
        { L"HH 'o''clock'", 0, L"15 o'clock" },
        { L"h tt", TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, L"15 " },
        { nullptr, TIME_NOSECONDS, L"15:03" },
    };
    for (const Case &c : cases) {
        wchar_t text[32] = {};
        const int written = GetTimeFormatW(LOCALE_USER_DEFAULT, c.flags, &time, c.picture, text, 32);
        EXPECT_STREQ(text, c.expected) << (c.picture ? c.picture : L"(none)");
        // The returned count includes the terminating null.
        EXPECT_EQ(written, int(wcslen(c.expected)) + 1);
    }
    wchar_t small[3];
    // With a size of 0 nothing is written and the needed size comes back: five characters and the
    // null.
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, L"mm:ss", nullptr, 0), 6);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, L"mm:ss", small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The buffer is still too small here, yet the error expected is the one for a bad time, so the
    // fields have to be checked before the size.
    time.wMinute = 60;
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, L"mm:ss", small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace

/*
 * Checks CTime and CTimeSpan, which count whole seconds, against known instants. Because CTime
 * turns seconds into local fields, its tests run in a fixture that fixes the time zone and
 * restores the old one. Times are built from fields, FILETIME or SYSTEMTIME values, read back as
 * seconds and fields, formatted, combined with spans and archived. The span tests need no zone,
 * since a span is a plain count of seconds.
 */
#include <afx.h>
#include <atltime.h>
#include <gtest/gtest.h>
#include <TestSupport/ArchiveBytes.h>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace TestSupport;

namespace {

// Central European time with its summer rule, for every year: fixed here so
// that local-time results do not depend on the machine.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override { UseZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Switches the process to a zone, remembering the earlier setting on the first call. A test
    // may call it again after SetUp, and TearDown still returns to the zone from outside.
    void UseZone(const char *zone)
    {
        // Without this guard a second call would save the test's own zone as the old one.
        if (!m_saved) {
            const char *old = getenv("TZ");
            m_hadZone = old != nullptr;
            if (old) m_oldZone = old;
            m_saved = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool m_saved = false, m_hadZone = false;
    std::string m_oldZone;
};

// Splits a 64-bit tick count into its halves; the first cast keeps just the low 32 bits.
FILETIME MakeFileTime(ULONGLONG ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// wDayOfWeek is left at 0 and not worked out, so compare the other fields and not the whole
// structure.
SYSTEMTIME MakeSystemTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms = 0)
{
    SYSTEMTIME st = {};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

using CTimeTest = TimeZoneTest;

TEST_F(CTimeTest, LocalFieldsGiveTheInstantInBothSeasonsAndBefore1970)
{
    // The last row is 00:59:59 local, 23:59:59 UTC the day before, so its seconds are a genuine
    // -1. Its fields must still read correctly although -1 is also what refused fields give.
    struct Case {
        int y, mo, d, h, mi, s;
        __time64_t expected;
        int dayOfWeek;
    } const cases[] = {
        { 2004, 3, 5, 13, 45, 30, 1078490730, 6 },   // winter: UTC+1, a Friday
        { 2004, 7, 15, 13, 45, 30, 1089891930, 5 },  // summer: UTC+2
        { 1950, 3, 1, 12, 0, 0, -626014800, 4 },     // before 1970, a Wednesday
        { 1970, 1, 1, 0, 59, 59, -1, 5 },            // the second that mktime reports as -1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        const CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetTime(), c.expected);
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
    }
}

TEST_F(CTimeTest, FieldsOutOfRangeGiveTheInvalidTime)
{
    EXPECT_EQ(CTime(2004, 13, 1, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2004, 1, 0, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2004, 1, 1, 24, 0, 0).GetTime(), -1);
    // The year must be 1900 or later here, whereas COleDateTime goes back to year 100.
    EXPECT_EQ(CTime(1899, 12, 31, 0, 0, 0).GetTime(), -1);
    // A SYSTEMTIME before 1900 gives the time 0, as the framework does.
    EXPECT_EQ(CTime(MakeSystemTime(1850, 1, 1, 0, 0, 0)).GetTime(), 0);
}

TEST_F(CTimeTest, FileTimeAndSystemTimeRoundTrip)
{
    // Ticks are 100 ns since 1601, and 116444736000000000 of them, 11644473600 seconds, lead up to
    // 1970. The 1950 row works out as 11018458800.5 - 11644473600 = -626014799.5 and must go down
    // to -626014800; cutting toward zero would end one second late.
    struct Case {
        ULONGLONG fileTime;  // UTC
        __time64_t seconds;
        SYSTEMTIME local;
    } const cases[] = {
        // 1950-03-01 11:00:00.5 UTC, 12:00 in winter time; the half second is dropped.
        { 110184588000000000ULL + 5000000, -626014800, MakeSystemTime(1950, 3, 1, 12, 0, 0) },
        // 2004-07-15 11:45:30 UTC, 13:45:30 in summer time.
        { 127343655300000000ULL, 1089891930, MakeSystemTime(2004, 7, 15, 13, 45, 30) },
        // 1970-01-01 00:00 UTC.
        { 116444736000000000ULL, 0, MakeSystemTime(1970, 1, 1, 1, 0, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        const CTime fromFile(MakeFileTime(c.fileTime));
        EXPECT_EQ(fromFile.GetTime(), c.seconds);
        SYSTEMTIME st;
        ASSERT_TRUE(fromFile.GetAsSystemTime(st));
        EXPECT_EQ(st.wYear, c.local.wYear);
        EXPECT_EQ(st.wMonth, c.local.wMonth);
        EXPECT_EQ(st.wDay, c.local.wDay);
        EXPECT_EQ(st.wHour, c.local.wHour);
        EXPECT_EQ(st.wMinute, c.local.wMinute);
        EXPECT_EQ(st.wSecond, c.local.wSecond);
        EXPECT_EQ(st.wMilliseconds, 0);
        // And back from the local SYSTEMTIME to the same instant.
        EXPECT_EQ(CTime(st).GetTime(), c.seconds);
    }
}

TEST_F(CTimeTest, FormatUsesTheRunTimeCodes)
{
    const CTime t(2004, 3, 5, 13, 45, 30);
    // "#" drops leading zeros from numbers and turns %x into the long date. %j is 065 because 31 +
    // 29 + 5 = 65 in a leap year.
    struct Case {
        const wchar_t *format;
        const wchar_t *expected;
    } const cases[] = {
        { L"%Y-%m-%d %H:%M:%S", L"2004-03-05 13:45:30" },
        { L"%#d.%#m.%Y %#H h", L"5.3.2004 13 h" },
        { L"%c", L"03/05/04 13:45:30" },
        { L"%#x", L"Friday, March 05, 2004" },
        { L"%a %b %j %p %I %y", L"Fri Mar 065 PM 01 04" },
        { L"100%% at %H", L"100% at 13" },
        { L"", L"" },
    };
    for (const Case &c : cases) EXPECT_STREQ(t.Format(c.format).GetString(), c.expected) << c.format;
    // FormatGmt writes UTC, one hour behind the local 13:45 in March.
    EXPECT_STREQ(t.FormatGmt(L"%H:%M").GetString(), L"12:45");
}

TEST_F(CTimeTest, ArithmeticWithSpans)
{
    const CTime start(2004, 3, 5, 13, 45, 30);
    // 13:45:30 plus 2:03:04 is 15:48:34, and the extra day moves the 5th to the 6th.
    const CTime later = start + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(later.GetDay(), 6);
    EXPECT_EQ(later.GetHour(), 15);
    EXPECT_EQ(later.GetMinute(), 48);
    EXPECT_EQ(later.GetSecond(), 34);
    EXPECT_EQ(later - start, CTimeSpan(1, 2, 3, 4));
    EXPECT_EQ(later - CTimeSpan(1, 2, 3, 4), start);
    EXPECT_LT(start, later);
    CTime t = start;
    t += CTimeSpan(60);
    t -= CTimeSpan(30);
    EXPECT_EQ((t - start).GetTotalSeconds(), 30);
}

TEST(CTimeSpanTest, PartsAndTotals)
{
    // The parts are remainders and the totals are whole: 3 * 24 + 4 = 76 hours, 76 * 60 + 5 = 4565
    // minutes, 273906 seconds.
    const CTimeSpan span(3, 4, 5, 6);
    EXPECT_EQ(span.GetDays(), 3);
    EXPECT_EQ(span.GetHours(), 4);
    EXPECT_EQ(span.GetMinutes(), 5);
    EXPECT_EQ(span.GetSeconds(), 6);
    EXPECT_EQ(span.GetTotalHours(), 76);
    EXPECT_EQ(span.GetTotalMinutes(), 76 * 60 + 5);
    EXPECT_EQ(span.GetTotalSeconds(), (76 * 60 + 5) * 60 + 6);
}

TEST(CTimeSpanTest, FormatCodes)
{
    // Days are the largest unit and do not wrap, so 400 stays 400. Hours, minutes and seconds take
    // two digits unless "#" is given.
    struct Case {
        CTimeSpan span;
        const wchar_t *format;
        const wchar_t *expected;
    } const cases[] = {
        { CTimeSpan(3, 4, 5, 6), L"%D days %H:%M:%S", L"3 days 04:05:06" },
        { CTimeSpan(0, 4, 5, 6), L"%#H:%#M:%#S", L"4:5:6" },
        { CTimeSpan(400, 0, 0, 0), L"%D", L"400" },
        { CTimeSpan(0, 0, 0, 0), L"100%% %H", L"100% 00" },
        // Parts of a negative span are negative, each written as it is.
        { CTimeSpan(-90), L"%D %H:%M:%S", L"0 00:-1:-30" },
        // Codes of absolute time mean nothing for a span and stay as written.
        { CTimeSpan(60), L"%Y %M", L"%Y 01" },
        { CTimeSpan(60), L"trailing %", L"trailing %" },
    };
    for (const Case &c : cases) EXPECT_STREQ(c.span.Format(c.format).GetString(), c.expected) << c.format;
}

TEST_F(CTimeTest, ArchiveFormIsSixtyFourBitSeconds)
{
    const CTime before1970(-626014800);
    const CTimeSpan span(-5);
    const std::vector<BYTE> bytes = StoreArchive([&](CArchive &ar) { ar << before1970 << span; });
    // Each value is eight bytes in two's complement with no status in front, unlike the
    // COleDateTime form.
    EXPECT_EQ(bytes, Bytes().Qword(static_cast<ULONGLONG>(-626014800LL)).Qword(static_cast<ULONGLONG>(-5LL)));

    CTime loaded;
    CTimeSpan loadedSpan;
    LoadArchive(bytes, [&](CArchive &ar) { ar >> loaded >> loadedSpan; });
    EXPECT_EQ(loaded, before1970);
    EXPECT_EQ(loadedSpan, span);
}

}  // namespace

/*
 * Checks how COleDateTime and COleDateTimeSpan hold, convert, compare, format, parse and archive
 * dates kept as OLE DATE doubles. Tables pair calendar fields with raw DATE values or with text,
 * and loops push the rows through a setter, constructor, formatter or parser and compare m_dt, the
 * status or the string. Many cases sit around 1899-12-30, day zero, where the stored double stops
 * rising in step with time, and at years 100 and 9999, where values turn invalid. Conversions to
 * local time run in a fixture that sets TZ for the process and puts it back afterwards.
 */
#include <afx.h>
#include <atlcomtime.h>
#include <afxtempl.h>
#include <gtest/gtest.h>
#include <TestSupport/ArchiveBytes.h>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace TestSupport;

namespace {

constexpr LCID kInvariant = 0x007F;
constexpr LCID kUsEnglish = 0x0409;

struct DateCase {
    int y, mo, d, h, mi, s;
    // The whole part is days from 1899-12-30 and the fraction is the time of day: 1.25 is 06:00 on
    // the 31st, and -2.25 is 06:00 on the 28th, not 18:00 on the 27th.
    DATE dt;
    int dayOfWeek;  // 1 = Sunday
};

// Around and before 1899-12-30 the time of day still counts forward from
// midnight, so the fraction's sign follows the day's.
const DateCase kDates[] = {
    { 1899, 12, 30, 0, 0, 0, 0.0, 7 },
    { 1899, 12, 30, 12, 0, 0, 0.5, 7 },
    { 1899, 12, 29, 12, 0, 0, -1.5, 6 },
    { 1899, 12, 29, 0, 0, 0, -1.0, 6 },
    { 1899, 12, 29, 18, 0, 0, -1.75, 6 },
    { 1899, 12, 28, 6, 0, 0, -2.25, 5 },
    { 1899, 12, 31, 6, 0, 0, 1.25, 1 },
    { 1900, 1, 1, 0, 0, 0, 2.0, 2 },
    { 2000, 2, 29, 12, 0, 0, 36585.5, 3 },
    { 1800, 1, 1, 0, 0, 0, -36522.0, 4 },
    { 100, 1, 1, 0, 0, 0, -657434.0, 6 },
    { 9999, 12, 31, 0, 0, 0, 2958465.0, 6 },
};

// Rows go both ways, from fields to DATE and from DATE to fields, and then out and back through a
// SYSTEMTIME, so a sign mistake in one direction is not cancelled by the same mistake in the
// other.
TEST(OleDateTime, FieldsAndDateValuesAgreeAroundTheEpoch)
{
    for (const DateCase &c : kDates) {
        SCOPED_TRACE(c.dt);
        COleDateTime built;
        EXPECT_EQ(built.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(built.m_dt, c.dt);

        const COleDateTime read(c.dt);
        EXPECT_EQ(read.GetYear(), c.y);
        EXPECT_EQ(read.GetMonth(), c.mo);
        EXPECT_EQ(read.GetDay(), c.d);
        EXPECT_EQ(read.GetHour(), c.h);
        EXPECT_EQ(read.GetMinute(), c.mi);
        EXPECT_EQ(read.GetSecond(), c.s);
        EXPECT_EQ(read.GetDayOfWeek(), c.dayOfWeek);

        SYSTEMTIME st;
        ASSERT_TRUE(read.GetAsSystemTime(st));
        // SYSTEMTIME numbers the weekdays from 0 for Sunday and the table from 1, hence the
        // difference of one.
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek - 1);
        EXPECT_DOUBLE_EQ(COleDateTime(st).m_dt, c.dt);
    }
    EXPECT_EQ(COleDateTime(2000, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    // -1.5 is noon on 29 December of a year with 365 days, two days before its end: 365 - 2 = 363.
    EXPECT_EQ(COleDateTime(-1.5).GetDayOfYear(), 363);
}

TEST(OleDateTime, ReadingRoundsToTheNearestSecond)
{
    // One second as a fraction of a day. Noon plus 0.4 of it reads as second 0, and noon plus 0.6
    // as second 1.
    const double oneSecond = 1.0 / 86400;
    EXPECT_EQ(COleDateTime(0.5 + 0.4 * oneSecond).GetSecond(), 0);
    EXPECT_EQ(COleDateTime(0.5 + 0.6 * oneSecond).GetSecond(), 1);
    // Just under midnight reads as the next day.
    const COleDateTime almost(1.0 - 0.1 * oneSecond);
    // The value stands for 23:59:59.9 on the 30th. Rounding the seconds has to carry through
    // minutes and hours into the day, otherwise this would read as the 30th or show 60 seconds.
    EXPECT_EQ(almost.GetDay(), 31);
    EXPECT_EQ(almost.GetHour(), 0);
}

TEST(OleDateTime, InvalidFieldsGiveAnInvalidValue)
{
    // Each row has one field out of place: a day its month lacks, a month 0 or 13, an hour 24 or
    // -1, a minute or second 60, or a year one step outside 100 to 9999. Such fields are refused,
    // not carried over into the next unit.
    struct Case {
        int y, mo, d, h, mi, s;
    } const cases[] = {
        { 2001, 2, 29, 0, 0, 0 }, { 2004, 13, 1, 0, 0, 0 }, { 2004, 0, 1, 0, 0, 0 }, { 2004, 4, 31, 0, 0, 0 },
        { 2004, 1, 0, 0, 0, 0 },  { 2004, 1, 1, 24, 0, 0 }, { 2004, 1, 1, 0, 60, 0 }, { 2004, 1, 1, 0, 0, 60 },
        { 99, 12, 31, 0, 0, 0 },  { 10000, 1, 1, 0, 0, 0 }, { 2004, 1, 1, -1, 0, 0 },
    };
    for (const Case &c : cases) {
        COleDateTime t;
        EXPECT_EQ(t.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), COleDateTime::invalid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
        // The getters report failure through this constant, so a caller has to check it or the
        // status before using the number as a field.
        EXPECT_EQ(t.GetYear(), AFX_OLE_DATETIME_ERROR);
        EXPECT_STREQ(t.Format().GetString(), L"Invalid DateTime");
        SYSTEMTIME st;
        EXPECT_FALSE(t.GetAsSystemTime(st));
    }
    // A DATE outside 100..9999 cannot be read.
    EXPECT_EQ(COleDateTime(3000000.0).GetYear(), AFX_OLE_DATETIME_ERROR);

    // Null and invalid differ in their text, empty for one and a message for the other, while the
    // getters fail alike for both.
    COleDateTime nothing;
    nothing.SetStatus(COleDateTime::null);
    EXPECT_STREQ(nothing.Format().GetString(), L"");
    EXPECT_EQ(nothing.GetMonth(), AFX_OLE_DATETIME_ERROR);
}

TEST(OleDateTime, ArithmeticAndOrderFollowTheCalendarAcrossTheEpoch)
{
    const COleDateTime noonBefore(1899, 12, 29, 12, 0, 0);  // -1.5
    // Arithmetic has to go through a linear scale. -1.5 is day -1 plus 0.5, so -0.5 in linear
    // days; adding 0.75 gives 0.25, 06:00 on the 30th. Adding to the raw double would give -0.75,
    // which reads as 18:00 on the 30th.
    const COleDateTime sixAfter = noonBefore + COleDateTimeSpan(0, 18, 0, 0);
    EXPECT_DOUBLE_EQ(sixAfter.m_dt, 0.25);
    // Linear -0.5 - 0.25 is -0.75, that is day -1 plus 0.25, stored as -1.25.
    EXPECT_DOUBLE_EQ((noonBefore - COleDateTimeSpan(0, 6, 0, 0)).m_dt, -1.25);
    EXPECT_DOUBLE_EQ((noonBefore + COleDateTimeSpan(-1, 0, 0, 0)).m_dt, -2.5);
    // The linear difference is 1.25 - (-0.5) = 1.75 days; subtracting the raw doubles would give
    // 2.75.
    EXPECT_DOUBLE_EQ((COleDateTime(1899, 12, 31, 6, 0, 0) - noonBefore).m_span, 1.75);

    // 18:00 on the 29th (-1.75) is after 06:00 that day (-1.25), though the doubles say otherwise.
    EXPECT_GT(COleDateTime(-1.75), COleDateTime(-1.25));
    EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.75));
    EXPECT_LT(COleDateTime(-1.0), COleDateTime(-0.5));
    EXPECT_TRUE(COleDateTime(0.5) == COleDateTime(0.5));
    EXPECT_GE(COleDateTime(0.5), COleDateTime(0.5));

    COleDateTime t(2004, 3, 5, 0, 0, 0);
    t += COleDateTimeSpan(1, 12, 0, 0);
    EXPECT_EQ(t.GetDay(), 6);
    EXPECT_EQ(t.GetHour(), 12);

    // An invalid operand makes the sum invalid, and it is neither before nor after a valid time.
    // Code that sorts or searches cannot take a false "less than" to mean "greater or equal".
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ((invalid + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    EXPECT_FALSE(invalid < t);
    EXPECT_FALSE(t < invalid);
    // The range ends are those of the calendar: noon on the first day is still in it.
    EXPECT_EQ((COleDateTime(2958465.5) + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    // Taking one day from noon on the second day gives noon on the first. Its double, -657434.5,
    // is below the -657434.0 of that day's midnight and still valid, so a range check on the raw
    // double would refuse it.
    const COleDateTime firstNoon = COleDateTime(100, 1, 2, 12, 0, 0) - COleDateTimeSpan(1.0);
    EXPECT_EQ(firstNoon.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(firstNoon.m_dt, -657434.5);
    // Half a day back from noon is the first midnight; the further 0.0001 day, about 8.6 seconds,
    // falls into year 99.
    EXPECT_EQ((firstNoon - COleDateTimeSpan(0.5001)).GetStatus(), COleDateTime::invalid);
}

// Gives the tests a fixed zone with a summer rule, so the expected hours do not depend on the
// machine. TZ belongs to the whole process, so it must be restored for the tests that follow.
class OleDateTimeLocal : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *old = getenv("TZ");
        // Kept apart from the text so that TearDown can tell an unset variable from one set to an
        // empty string.
        m_hadZone = old != nullptr;
        // The text is copied before setenv runs, because the pointer from getenv may not survive a
        // change to the variable.
        if (old) m_oldZone = old;
        // POSIX writes the offset with the sign reversed: CET-1 is one hour ahead of UTC. Summer
        // time runs from the last Sunday in March to the last Sunday in October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

TEST_F(OleDateTimeLocal, FileTimesAndTimesAreShownInLocalTime)
{
    FILETIME ft;
    const ULONGLONG ticks = 127343655300000000ULL;  // 2004-07-15 11:45:30 UTC, summer time
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    const COleDateTime fromFile(ft);
    EXPECT_EQ(fromFile.GetStatus(), COleDateTime::valid);
    // In July the zone is two hours ahead, so 11:45 UTC shows as 13:45. The March time below is
    // one hour ahead, and 12:45 UTC gives 13:45 too.
    EXPECT_EQ(fromFile.GetHour(), 13);
    EXPECT_EQ(fromFile.GetMinute(), 45);
    EXPECT_EQ(fromFile.GetDay(), 15);

    const COleDateTime fromTime(static_cast<__time64_t>(1078490730));  // 2004-03-05 12:45:30 UTC
    EXPECT_EQ(fromTime.GetHour(), 13);
    EXPECT_EQ(fromTime.GetMinute(), 45);

    // With the top bit set the tick count is at least 2^63 units of 100 ns, some 29,000 years
    // after 1601 and far past year 9999.
    ft.dwHighDateTime = 0x80000000u;
    EXPECT_EQ(COleDateTime(ft).GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, FormatLeavesOutTheEmptyPart)
{
    // Without flags a midnight time is left out, and so is the date when the day is zero; 0.0 has
    // neither and prints its time. A flag asks for one part even when it is the empty one, so 0.5
    // with VAR_DATEVALUEONLY gives 12/30/1899.
    struct Case {
        DATE dt;
        DWORD flags;
        LCID lcid;
        const wchar_t *expected;
    } const cases[] = {
        { -1.5, 0, kInvariant, L"12/29/1899 12:00:00" },
        { 38051.0, 0, kInvariant, L"03/05/2004" },
        { 0.5, 0, kInvariant, L"12:00:00" },
        { 0.0, 0, kInvariant, L"00:00:00" },
        { 38051.0, VAR_TIMEVALUEONLY, kInvariant, L"00:00:00" },
        { 0.5, VAR_DATEVALUEONLY, kInvariant, L"12/30/1899" },
        { 38051.573263888889, VAR_DATEVALUEONLY, kInvariant, L"03/05/2004" },
        { 38051.573263888889, 0, kUsEnglish, L"3/5/2004 1:45:30 PM" },
        { 38051.0, 0, kUsEnglish, L"3/5/2004" },
        { 0.25, 0, kUsEnglish, L"6:00:00 AM" },
    };
    for (const Case &c : cases)
        EXPECT_STREQ(COleDateTime(c.dt).Format(c.flags, c.lcid).GetString(), c.expected) << c.dt;
    EXPECT_STREQ(COleDateTime(-1.5).Format(L"%Y-%m-%d %H:%M:%S %A").GetString(), L"1899-12-29 12:00:00 Friday");
    EXPECT_STREQ(COleDateTime(2958465.0).Format(L"%#d %B %Y").GetString(), L"31 December 9999");
}

TEST(OleDateTime, ParseReadsIsoLocaleAndNamedForms)
{
    // Text with only a time lands on day zero, 1899-12-30. "12:10 am" is hour 0, the two-digit
    // year 04 becomes 2004, and the .250 fraction is dropped. The flags throw away the other part
    // even though the text has it.
    struct Case {
        const wchar_t *text;
        DWORD flags;
        int y, mo, d, h, mi, s;
    } const cases[] = {
        { L"2004-03-05 13:45:30", 0, 2004, 3, 5, 13, 45, 30 },
        { L"2004-03-05T13:45", 0, 2004, 3, 5, 13, 45, 0 },
        { L"  2004/3/5  ", 0, 2004, 3, 5, 0, 0, 0 },
        { L"1899-12-29 12:00", 0, 1899, 12, 29, 12, 0, 0 },
        { L"12:00", 0, 1899, 12, 30, 12, 0, 0 },
        { L"1:45:30 PM", 0, 1899, 12, 30, 13, 45, 30 },
        { L"12:10 am", 0, 1899, 12, 30, 0, 10, 0 },
        { L"5 March 2004", 0, 2004, 3, 5, 0, 0, 0 },
        { L"Friday, March 5, 2004 10:00", 0, 2004, 3, 5, 10, 0, 0 },
        { L"Mar 5 04", 0, 2004, 3, 5, 0, 0, 0 },
        { L"2004-03-05 13:45:30.250", 0, 2004, 3, 5, 13, 45, 30 },
        { L"2004-03-05 13:45:30", VAR_DATEVALUEONLY, 2004, 3, 5, 0, 0, 0 },
        { L"2004-03-05 13:45:30", VAR_TIMEVALUEONLY, 1899, 12, 30, 13, 45, 30 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        COleDateTime t;
        ASSERT_TRUE(t.ParseDateTime(c.text, c.flags));
        EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.m_dt, COleDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s).m_dt);
    }
}

TEST(OleDateTime, ParseRefusesWhatIsNoDate)
{
    const wchar_t *const cases[] = {
        L"", L"   ", L"tomorrow", L"2004-13-01", L"2004-02-30", L"25:00", L"13:00 PM", L"12:61",
        L"5", L"2004-03-05 12:00 13:00", L"1/2/3/4", L"5 March April 2004", L"12#00", L"99999999999",
    };
    for (const wchar_t *text : cases) {
        // Starting from a valid date shows that a failed parse overwrites the status and does not
        // leave the old value looking usable.
        COleDateTime t(38051.0);
        EXPECT_FALSE(t.ParseDateTime(text)) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    }
    COleDateTime t;
    EXPECT_FALSE(t.ParseDateTime(nullptr));
    EXPECT_FALSE(t.ParseDateTime(L"10000-01-01"));
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, UserLocaleFormatReadsBack)
{
    // The values cover date with time, time only, date only and both range ends. 1800 comes back
    // only if the default format writes the century.
    const DATE dates[] = { 38051.573263888889, -1.5, -36522.0, 0.75, 2958465.0, -657434.5 };
    for (DATE dt : dates) {
        const COleDateTime original(dt);
        const CString text = original.Format();
        SCOPED_TRACE(testing::PrintToString(std::wstring(text.GetString())));
        EXPECT_FALSE(text.IsEmpty());
        COleDateTime parsed;
        ASSERT_TRUE(parsed.ParseDateTime(text));
        EXPECT_DOUBLE_EQ(parsed.m_dt, original.m_dt);
    }
}

TEST(OleDateTimeSpan, PartsTotalsAndFormat)
{
    const COleDateTimeSpan span(2, 3, 4, 5);
    EXPECT_EQ(span.GetDays(), 2);
    EXPECT_EQ(span.GetHours(), 3);
    EXPECT_EQ(span.GetMinutes(), 4);
    EXPECT_EQ(span.GetSeconds(), 5);
    // Two days and three hours are 2 * 24 + 3 = 51 whole hours; the minutes left over do not show
    // in the total.
    EXPECT_DOUBLE_EQ(span.GetTotalHours(), 51);
    EXPECT_DOUBLE_EQ(span.GetTotalSeconds(), ((51 * 60) + 4) * 60 + 5);
    EXPECT_STREQ(span.Format(L"%D:%H:%M:%S").GetString(), L"2:03:04:05");
    // The sign goes to each part, not to the front of the whole, so code that joins parts must
    // expect several minus signs.
    EXPECT_STREQ((-span).Format(L"%D %#H").GetString(), L"-2 -3");
    EXPECT_EQ((span + span).GetDays(), 4);
    EXPECT_LT(-span, span);

    COleDateTimeSpan bad;
    bad.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_STREQ(bad.Format(L"%D").GetString(), L"Invalid DateTimeSpan");
    EXPECT_EQ((bad + span).GetStatus(), COleDateTimeSpan::invalid);
}

TEST(OleDateTime, ArchiveFormsMatchTheFramework)
{
    COleDateTime date(0.5);
    COleDateTimeSpan span(-1.5);
    const std::vector<BYTE> bytes = StoreArchive([&](CArchive &ar) { ar << date << span; });
    // The stream form puts the status, 0 for valid, before the eight bytes of the double: 0.5 and
    // then -1.5. Changing this order would break existing archives.
    EXPECT_EQ(bytes, Bytes().Dword(0).Qword(0x3FE0000000000000ULL).Dword(0).Qword(0xBFF8000000000000ULL));

    // In a collection each goes bit for bit: double, status, four bytes of padding.
    CArray<COleDateTime, const COleDateTime &> dates;
    dates.Add(COleDateTime(0.5));
    dates.Add(COleDateTime());
    dates[1].SetStatus(COleDateTime::null);
    const std::vector<BYTE> arrayBytes = StoreArchive([&](CArchive &ar) { dates.Serialize(ar); });
    // Here the double comes first, unlike in the stream form. After the word-sized count 2 come 16
    // bytes for each element, and the status 2 in the second is null.
    EXPECT_EQ(arrayBytes, Bytes().Word(2).Qword(0x3FE0000000000000ULL).Dword(0).Dword(0).Qword(0).Dword(2).Dword(0));

    CArray<COleDateTime, const COleDateTime &> loaded;
    LoadArchive(arrayBytes, [&](CArchive &ar) { loaded.Serialize(ar); });
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[0], COleDateTime(0.5));
    EXPECT_EQ(loaded[1].GetStatus(), COleDateTime::null);

    // A status no program writes reads as invalid.
    COleDateTime odd;
    LoadArchive(Bytes().Dword(77).Qword(0), [&](CArchive &ar) { ar >> odd; });
    EXPECT_EQ(odd.GetStatus(), COleDateTime::invalid);
}

}  // namespace

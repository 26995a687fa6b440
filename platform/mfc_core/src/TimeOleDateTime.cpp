/*
 * Implements dates held as a DATE, a double of days from 1899-12-30, and spans held as plain days,
 * each with a status of valid, invalid or null. Before day 0 a DATE is not linear: its whole part
 * counts back while its fraction still counts forward. Arithmetic and ordering therefore pass
 * through DoubleFromDate, and sums return through DateFromDouble. SetDateTime is the common gate
 * for fields, and FieldsFromDate the way back for getters and formatting. Parsing tries the user's
 * own locale forms first and then a tolerant token reader, both fed by one cached UserTimeLocale.
 */
#include <atlcomtime.h>
#include "TimeCivil.h"
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>
#include <vntext.h>

namespace AfxTime {
namespace {

// Days from 1899-12-30 (DATE 0) to 1970-01-01.
constexpr LONGLONG kDateEpochToUnixDays = 25569;
constexpr LCID kLcidUsEnglish = 0x0409;
constexpr LCID kLcidInvariant = 0x007F;

// The two counts stay beside the split fields because the weekday, the day of the year and
// TmFromFields are worked out from them.
struct DateFields {
    int year, month, day, hour, minute, second;
    LONGLONG dayNumber;    // days from 1899-12-30
    LONGLONG secondOfDay;  // 0..86399
};

// The month is checked before VnDaysInMonth is called with it. The day is held to the real length
// of the month, so 29 February passes in leap years alone.
bool FieldsInRange(int y, int mo, int d, int h, int mi, int s) noexcept
{
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 &&
           d <= static_cast<int>(VnDaysInMonth(y, static_cast<unsigned>(mo))) && h >= 0 && h <= 23 && mi >= 0 &&
           mi <= 59 && s >= 0 && s <= 59;
}

DATE DateFromFields(int y, int mo, int d, int h, int mi, int s) noexcept
{
    const LONGLONG days = VnDaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + kDateEpochToUnixDays;
    const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

// Splits a DATE, rounded to the nearest second, into its fields.
bool FieldsFromDate(DATE dt, DateFields &f) noexcept
{
    // The extra day on each side lets through times of day on the outermost dates; the year test
    // below makes the final decision.
    if (!(dt >= MIN_DATE - 1.0 && dt <= MAX_DATE + 1.0)) return false;  // also refuses NaN
    // For -1.25 the linear value is -0.75, or -64800 seconds. Floor division then gives day -1 and
    // second 21600, which is 06:00 again.
    const LONGLONG secs = std::llround(COleDateTime::DoubleFromDate(dt) * 86400.0);
    const LONGLONG days = FloorDiv(secs, kSecondsPerDay);
    const VnCivilDate c = VnCivilFromDays(days - kDateEpochToUnixDays);
    // Needed even after the range test, since rounding the last half second of 9999 reaches year
    // 10000.
    if (c.year < 100 || c.year > 9999) return false;
    f.dayNumber = days;
    f.secondOfDay = secs - days * kSecondsPerDay;
    f.year = static_cast<int>(c.year);
    f.month = static_cast<int>(c.month);
    f.day = static_cast<int>(c.day);
    f.hour = static_cast<int>(f.secondOfDay / 3600);
    f.minute = static_cast<int>(f.secondOfDay / 60 % 60);
    f.second = static_cast<int>(f.secondOfDay % 60);
    return true;
}

struct tm TmFromFields(const DateFields &f) noexcept
{
    struct tm t;
    // Shifts the day count to 1970 and applies no time zone, so the tm shows the same clock time
    // as the DATE. It also brings the weekday and day of year that format codes may ask for.
    TmFromUnixSeconds((f.dayNumber - kDateEpochToUnixDays) * kSecondsPerDay + f.secondOfDay, t);
    return t;
}

const wchar_t *LangInfoW(nl_item item, locale_t loc) noexcept
{
    // The wide items of the C library hand back a wchar_t string.
    const wchar_t *s = reinterpret_cast<const wchar_t *>(nl_langinfo_l(item, loc));
    return s ? s : L"";
}

// The user's LC_TIME, read once: the short date and time forms and the
// names that ParseDateTime accepts.
struct UserTimeLocale {
    locale_t loc = nullptr;
    std::wstring dateFormat, timeFormat;
    std::vector<std::wstring> monthNames[12];
    std::vector<std::wstring> dayNames;
    std::vector<std::wstring> amNames, pmNames;
    std::wstring separators;  // literal characters of the short forms, such as '.' or a date word
    bool utf8 = false;        // the locale's multibyte text is UTF-8

    UserTimeLocale()
    {
        // LC_CTYPE is loaded with LC_TIME so that letter tests, lower-casing and the codeset agree
        // with the locale's month and day names.
        loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", nullptr);
        // An environment that names a locale not installed makes the first call fail; "C" then
        // serves in its place.
        if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", nullptr);
        const char *codeset = nl_langinfo_l(CODESET, loc);
        utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
        dateFormat = LangInfoW(_NL_WD_FMT, loc);
        timeFormat = LangInfoW(_NL_WT_FMT, loc);
        if (dateFormat.empty()) dateFormat = L"%m/%d/%Y";
        if (timeFormat.empty()) timeFormat = L"%H:%M:%S";
        // A two-digit year would lose the century; the short date keeps all four.
        for (size_t i = 0; i + 1 < dateFormat.size(); ++i) {
            // The second ++i skips the code after each '%', so the 'y' in "%%y" stays a letter,
            // while "%d/%m/%y" becomes "%d/%m/%Y".
            if (dateFormat[i] != L'%') continue;
            if (dateFormat[i + 1] == L'y') dateFormat[i + 1] = L'Y';
            ++i;
        }
        static const wchar_t *const kEnglishMonths[12] = { L"january", L"february", L"march", L"april",
                                                           L"may", L"june", L"july", L"august",
                                                           L"september", L"october", L"november", L"december" };
        static const wchar_t *const kEnglishDays[7] = { L"sunday", L"monday", L"tuesday", L"wednesday",
                                                        L"thursday", L"friday", L"saturday" };
        for (int m = 0; m < 12; ++m) {
            // English names, full and cut to three letters, are accepted in every locale, next to
            // the locale's own full and short names.
            monthNames[m].push_back(kEnglishMonths[m]);
            monthNames[m].push_back(std::wstring(kEnglishMonths[m], 3));
            monthNames[m].push_back(Lower(LangInfoW(static_cast<nl_item>(_NL_WMON_1 + m), loc)));
            monthNames[m].push_back(Lower(LangInfoW(static_cast<nl_item>(_NL_WABMON_1 + m), loc)));
        }
        for (int d = 0; d < 7; ++d) {
            dayNames.push_back(kEnglishDays[d]);
            dayNames.push_back(std::wstring(kEnglishDays[d], 3));
            dayNames.push_back(Lower(LangInfoW(static_cast<nl_item>(_NL_WDAY_1 + d), loc)));
            dayNames.push_back(Lower(LangInfoW(static_cast<nl_item>(_NL_WABDAY_1 + d), loc)));
        }
        // A locale without AM and PM texts gives empty strings here, which Matches skips.
        amNames = { L"am", L"a", Lower(LangInfoW(_NL_WAM_STR, loc)) };
        pmNames = { L"pm", L"p", Lower(LangInfoW(_NL_WPM_STR, loc)) };
        // Collects what stands between the codes of both forms so that Tokenize accepts it. Colon,
        // dot, ASCII letters and digits are left out because they have token kinds of their own.
        for (const std::wstring *format : { &dateFormat, &timeFormat }) {
            for (size_t i = 0; i < format->size(); ++i) {
                const wchar_t c = (*format)[i];
                if (c == L'%') {
                    ++i;
                    continue;
                }
                const bool asciiAlnum =
                    (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
                if (c != L':' && c != L'.' && !asciiAlnum) separators += c;
            }
        }
    }

    // As the tokenizer gives words: lower case, without dots ("janv." reads as "janv").
    std::wstring Lower(const std::wstring &s) const
    {
        std::wstring out;
        for (wchar_t c : s)
            if (c != L'.') out += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), loc));
        return out;
    }
};

const UserTimeLocale &UserLocale()
{
    // Built on first use and kept for the life of the process, so a later change of the user's
    // locale has no effect here.
    static const UserTimeLocale instance;
    return instance;
}

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", nullptr);
    return loc;
}

// Works like FormatTm, but with the locale passed in rather than the thread's, so the result does
// not depend on what the program has set.
std::wstring FormatTmIn(const std::wstring &format, const struct tm &t, locale_t loc)
{
    if (format.empty()) return {};
    std::wstring buf(128, L'\0');
    for (;;) {
        size_t n = wcsftime_l(buf.data(), buf.size(), format.c_str(), &t, loc);
        // A result of 0 may mean a short buffer or an empty text. The buffer grows fourfold from
        // 128 until it passes 65536, and then 0 is taken as empty.
        if (n > 0 || buf.size() >= 65536) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 4);
    }
}

CString ToCString(const std::wstring &s) { return CString(s.c_str(), static_cast<int>(s.size())); }

const wchar_t kInvalidDateTime[] = L"Invalid DateTime";
const wchar_t kInvalidDateTimeSpan[] = L"Invalid DateTimeSpan";

// --- Parsing -------------------------------------------------------------

struct Token {
    enum Kind { Number, Word, Colon, Dot, Separator } kind;
    // Numbers keep their digits as typed, because their count helps to tell a year from a day:
    // "0024" and "24" have the same value but not the same meaning.
    std::wstring text;
    LONGLONG value = 0;
};

// Characters are classed in the user's locale, so that month names with
// accents read as words and the literal parts of the short forms as separators.
bool Tokenize(const wchar_t *p, std::vector<Token> &tokens, const UserTimeLocale &user)
{
    const locale_t loc = user.loc;
    while (*p) {
        const wchar_t c = *p;
        if (c >= L'0' && c <= L'9') {
            Token t{ Token::Number, {} };
            for (; *p >= L'0' && *p <= L'9'; ++p) {
                // Nine digits at most keep the value below 1000000000, so the later casts to int
                // are exact. A tenth digit refuses the whole text.
                if (t.text.size() >= 9) return false;
                t.text += *p;
                t.value = t.value * 10 + (*p - L'0');
            }
            tokens.push_back(std::move(t));
        } else if (c == L':') {
            tokens.push_back(Token{ Token::Colon, {} });
            ++p;
        } else if (c == L'.') {
            tokens.push_back(Token{ Token::Dot, {} });
            ++p;
        } else if (iswspace_l(static_cast<wint_t>(c), loc) || c == L'/' || c == L'-' || c == L',' ||
                   user.separators.find(c) != std::wstring::npos) {
            // Separators keep tokens apart and are otherwise ignored by ParseText, so "5/3/2024"
            // and "5 - 3, 2024" read alike.
            tokens.push_back(Token{ Token::Separator, {} });
            ++p;
        } else if (iswalpha_l(static_cast<wint_t>(c), loc)) {
            Token t{ Token::Word, {} };
            // Dots inside or after a word are swallowed, so "p.m." becomes "pm".
            for (; iswalpha_l(static_cast<wint_t>(*p), loc) || *p == L'.'; ++p)
                if (*p != L'.') t.text += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(*p), loc));
            tokens.push_back(std::move(t));
        } else {
            // One character that fits no class refuses the whole text rather than being skipped.
            return false;
        }
    }
    return true;
}

bool Matches(const std::vector<std::wstring> &names, const std::wstring &word)
{
    // The whole word must match. Empty names are passed over because a locale may leave some of
    // its texts blank.
    for (const std::wstring &n : names)
        if (!n.empty() && n == word) return true;
    return false;
}

// Where day, month and year stand in the locale's short date: 'd', 'm', 'y'.
std::wstring DateOrder(const std::wstring &format)
{
    std::wstring order;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != L'%') continue;
        size_t j = i + 1;
        // Steps over padding flags and the E and O modifiers, so "%-d" still counts as a day.
        while (j < format.size() && (format[j] == L'-' || format[j] == L'_' || format[j] == L'0' || format[j] == L'E' ||
                                     format[j] == L'O'))
            ++j;
        if (j >= format.size()) break;
        wchar_t part = 0;
        switch (format[j]) {
        case L'd': case L'e': part = L'd'; break;
        case L'm': case L'b': case L'B': case L'h': part = L'm'; break;
        case L'y': case L'Y': case L'C': part = L'y'; break;
        case L'D': order += L"mdy"; break;
        case L'F': order += L"ymd"; break;
        }
        // Just the first mention of a part counts. "%d.%m.%Y" gives "dmy".
        if (part && order.find(part) == std::wstring::npos) order += part;
        i = j;
    }
    // The result always has three letters with one 'y' among them; ParseText relies on that when
    // it indexes the order or removes the year.
    return order.size() == 3 ? order : std::wstring(L"mdy");
}

// The number of digits typed decides, not the value: "24" is 2024, while "0024" stays 24, a year
// that ParseDateTime then refuses.
int ExpandYear(const Token &t)
{
    // Two digits: 00-29 are this century, 30-99 the last, as the system reads them.
    if (t.text.size() <= 2) return static_cast<int>(t.value < 30 ? 2000 + t.value : 1900 + t.value);
    return static_cast<int>(t.value);
}

// "31" may still be a day; "32" or three digits can only be a year.
bool IsYearToken(const Token &t) { return t.text.size() >= 3 || t.value > 31; }

struct Parsed {
    bool hasDate = false, hasTime = false;
    // The default date is day 0 of the DATE scale, so a text with just "06:00" ends as 0.25.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// Wide text as the locale's multibyte text: ASCII always, the rest only in UTF-8.
bool ToLocaleBytes(const std::wstring &text, bool utf8, std::string &out)
{
    if (!utf8) {
        for (wchar_t wc : text)
            if (static_cast<unsigned long>(wc) >= 0x80) return false;
    }
    // ASCII text has the same bytes in UTF-8, so after the test above one conversion serves both
    // cases.
    return VnWideToUtf8Exact(text, out);
}

// Exactly the user's own short forms (date and time, date, time), whatever
// words and signs they are written with.
bool ParseLocaleForms(const wchar_t *text, const UserTimeLocale &user, Parsed &out)
{
    std::wstring trimmed(text);
    const size_t first = trimmed.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return false;
    // Just the ends are trimmed; spaces inside are left for strptime_l to match.
    trimmed = trimmed.substr(first, trimmed.find_last_not_of(L" \t") - first + 1);
    std::string input, date, time;
    if (!ToLocaleBytes(trimmed, user.utf8, input) || !ToLocaleBytes(user.dateFormat, user.utf8, date) ||
        !ToLocaleBytes(user.timeFormat, user.utf8, time))
        return false;
    const struct {
        std::string format;
        bool hasDate, hasTime;
    } forms[] = { { date + " " + time, true, true }, { date, true, false }, { time, false, true } };
    for (const auto &form : forms) {
        // Starts at 1899-12-30, as Parsed does, because the time form leaves the date members as
        // they are.
        struct tm t = {};
        t.tm_year = 1899 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 30;
        const char *end = strptime_l(input.c_str(), form.format.c_str(), &t, user.loc);
        // A form fits only if it uses up the input. The date form alone thus fails on a text that
        // goes on with a time, or with anything else.
        if (!end || *end) continue;
        out.hasDate = form.hasDate;
        out.hasTime = form.hasTime;
        // The fields are not checked here; SetDateTime does that at the end of ParseDateTime.
        out.year = t.tm_year + 1900;
        out.month = t.tm_mon + 1;
        out.day = t.tm_mday;
        out.hour = t.tm_hour;
        out.minute = t.tm_min;
        out.second = t.tm_sec;
        return true;
    }
    return false;
}

bool ParseText(const wchar_t *text, Parsed &out)
{
    const UserTimeLocale &user = UserLocale();
    // Must come before Tokenize, which refuses some words and signs that a locale's own forms may
    // contain.
    if (ParseLocaleForms(text, user, out)) return true;
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens, user)) return false;

    // Points into tokens, so that vector must not change from here on.
    std::vector<const Token *> numbers;
    int monthFromName = 0;
    int ampm = 0;  // 1 = AM, 2 = PM
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        // A number right before a colon starts the time, and just one time is allowed.
        // "14:05:09.250" gives 14, 5 and 9 and skips the fraction. Each i += 2 ends on the last
        // token used, and the loop steps on from there.
        if (t.kind == Token::Number && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Colon) {
            if (out.hasTime) return false;
            out.hasTime = true;
            out.hour = static_cast<int>(t.value);
            if (i + 2 >= tokens.size() || tokens[i + 2].kind != Token::Number) return false;
            out.minute = static_cast<int>(tokens[i + 2].value);
            i += 2;
            if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Colon && tokens[i + 2].kind == Token::Number) {
                out.second = static_cast<int>(tokens[i + 2].value);
                i += 2;
                // Fractions of a second are read and dropped.
                if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Dot && tokens[i + 2].kind == Token::Number)
                    i += 2;
            }
        } else if (t.kind == Token::Number) {
            // Numbers outside the time are kept in order; which is day, month or year is settled
            // once all words have been read.
            numbers.push_back(&t);
        } else if (t.kind == Token::Word) {
            int month = 0;
            for (int m = 0; m < 12 && !month; ++m)
                if (Matches(user.monthNames[m], t.text)) month = m + 1;
            if (month) {  // months first: a short month may also be a short week day elsewhere
                if (monthFromName) return false;
                monthFromName = month;
            } else if (Matches(user.amNames, t.text)) {
                ampm = 1;
            } else if (Matches(user.pmNames, t.text)) {
                ampm = 2;
            } else if (t.text != L"t" && !Matches(user.dayNames, t.text)) {
                return false;  // the ISO separator and week days carry nothing; other words are no date
            }
        }
    }

    if (ampm) {
        // A marker needs a time with a colon and an hour from 1 to 12, so "3 pm" and "15:00 pm"
        // are both refused.
        if (!out.hasTime || out.hour < 1 || out.hour > 12) return false;
        // 12 AM is hour 0 and 12 PM stays 12; "3:00 pm" becomes 15.
        if (ampm == 1 && out.hour == 12) out.hour = 0;
        if (ampm == 2 && out.hour < 12) out.hour += 12;
    }

    const size_t n = numbers.size();
    if (monthFromName) {
        if (n < 1 || n > 2) return false;
        out.hasDate = true;
        out.month = monthFromName;
        time_t now = ::time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        if (n == 1) {
            // With a named month, "March 2024" means its first day, and "March 5" means that day
            // in the current local year.
            if (IsYearToken(*numbers[0])) {
                out.year = ExpandYear(*numbers[0]);
                out.day = 1;
            } else {
                out.year = local.tm_year + 1900;
                out.day = static_cast<int>(numbers[0]->value);
            }
        } else {
            // The year is the second number unless the first can only be a year: "5 March 24" and
            // "2024 March 5" both give 5 March 2024.
            const bool yearFirst = IsYearToken(*numbers[0]);
            out.year = ExpandYear(*numbers[yearFirst ? 0 : 1]);
            out.day = static_cast<int>(numbers[yearFirst ? 1 : 0]->value);
        }
    } else if (n == 3 || n == 2) {
        out.hasDate = true;
        std::wstring order = DateOrder(user.dateFormat);
        // A first number that can only be a year overrides the user's order, so "2024-03-05" reads
        // the same in every locale.
        if (IsYearToken(*numbers[0])) order = L"ymd";
        if (n == 2) {  // no year: this year, the month and day in the user's order
            time_t now = ::time(nullptr);
            struct tm local;
            localtime_r(&now, &local);
            out.year = local.tm_year + 1900;
            // Leaves the two other letters in their order: under "dmy", "5/3" is 5 March; under
            // "mdy" it is 3 May.
            order.erase(order.find(L'y'), 1);
        }
        for (size_t k = 0; k < n; ++k) {
            switch (order[k]) {
            case L'd': out.day = static_cast<int>(numbers[k]->value); break;
            case L'm': out.month = static_cast<int>(numbers[k]->value); break;
            case L'y': out.year = ExpandYear(*numbers[k]); break;
            }
        }
    } else if (n != 0) {
        // One number with no month name, or more than three numbers, cannot be placed as a date.
        return false;
    }
    // A text of nothing but separators, week days or a single "t" gets this far and is refused
    // here.
    return out.hasDate || out.hasTime;
}

}  // namespace
}  // namespace AfxTime

// --- COleDateTime --------------------------------------------------------

double WINAPI COleDateTime::DoubleFromDate(DATE date) noexcept
{
    if (date >= 0) return date;
    // For -1.25 the whole part is -1 and the rest -0.25; subtracting the rest gives -0.75, the
    // true distance from day 0.
    const double whole = std::ceil(date);
    return whole - (date - whole);
}

DATE WINAPI COleDateTime::DateFromDouble(double f) noexcept
{
    if (f >= 0) return f;
    // Undoes DoubleFromDate: -0.75 has the floor -1, and the 0.25 above it is taken away again,
    // giving -1.25.
    const double whole = std::floor(f);
    return whole + (whole - f);
}

COleDateTime WINAPI COleDateTime::GetCurrentTime()
{
    return COleDateTime(static_cast<__time64_t>(::time(nullptr)));
}

COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) noexcept
{
    // Uses the same bit layout as CTime's DOS constructor. Bad fields end in the status invalid
    // instead of a special time value.
    SetDateTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
                (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2);
}

COleDateTime &COleDateTime::operator=(const __time64_t &timeSrc) noexcept
{
    // The UTC count is turned into local clock time before it is stored; the DATE itself keeps no
    // zone.
    const time_t t = static_cast<time_t>(timeSrc);
    struct tm local;
    if (localtime_r(&t, &local))
        SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec);
    else
        m_dt = 0, m_status = invalid;
    return *this;
}

COleDateTime &COleDateTime::operator=(const SYSTEMTIME &st) noexcept
{
    // Milliseconds and the weekday of the source are not used.
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

COleDateTime &COleDateTime::operator=(const FILETIME &ft) noexcept
{
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A set top bit is the same limit as in CTime::IsValidFILETIME.
    if (ticks >> 63) {
        m_dt = 0;
        m_status = invalid;
        return *this;
    }
    // Assigns a __time64_t, so the operator for second counts does the change from UTC to local
    // time.
    return *this = static_cast<__time64_t>(ticks / kVnFileTimeTicksPerSecond) - kVnSecondsFrom1601To1970;
}

// The status is also the return value. Refused fields reset the value to 0, so an old date does
// not linger under an invalid status.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    if (AfxTime::FieldsInRange(nYear, nMonth, nDay, nHour, nMin, nSec)) {
        m_dt = AfxTime::DateFromFields(nYear, nMonth, nDay, nHour, nMin, nSec);
        m_status = valid;
    } else {
        m_dt = 0;
        m_status = invalid;
    }
    return m_status;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME &st) const noexcept
{
    AfxTime::DateFields f;
    // On failure st is left untouched, and the getters below answer AFX_OLE_DATETIME_ERROR instead
    // of reading it.
    if (m_status != valid || !AfxTime::FieldsFromDate(m_dt, f)) return false;
    st.wYear = static_cast<WORD>(f.year);
    st.wMonth = static_cast<WORD>(f.month);
    // The weekday function counts from 1970, the day number from 1899, hence the shift.
    st.wDayOfWeek = static_cast<WORD>(VnWeekdayFromDays(f.dayNumber - AfxTime::kDateEpochToUnixDays));
    st.wDay = static_cast<WORD>(f.day);
    st.wHour = static_cast<WORD>(f.hour);
    st.wMinute = static_cast<WORD>(f.minute);
    st.wSecond = static_cast<WORD>(f.second);
    st.wMilliseconds = 0;
    return true;
}

int COleDateTime::GetYear() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wYear : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetMonth() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMonth : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDay() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDay : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetHour() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wHour : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetMinute() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMinute : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetSecond() const noexcept
{
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wSecond : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDayOfWeek() const noexcept
{
    SYSTEMTIME st;
    // Sunday is 1 here, while wDayOfWeek starts at 0.
    return GetAsSystemTime(st) ? st.wDayOfWeek + 1 : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDayOfYear() const noexcept
{
    AfxTime::DateFields f;
    if (m_status != valid || !AfxTime::FieldsFromDate(m_dt, f)) return AFX_OLE_DATETIME_ERROR;
    // The difference to 1 January starts at 0; adding 1 makes that day number 1.
    return static_cast<int>(f.dayNumber - AfxTime::kDateEpochToUnixDays - VnDaysFromCivil(f.year, 1, 1)) + 1;
}

bool COleDateTime::operator==(const COleDateTime &date) const noexcept
{
    // Two null dates are equal, but two invalid ones are not, so an invalid date does not even
    // equal itself.
    if (m_status != date.m_status) return false;
    return m_status == valid ? m_dt == date.m_dt : m_status == null;
}

bool COleDateTime::operator<(const COleDateTime &date) const noexcept
{
    // Raw values would order times wrongly before day 0: -1.75 is 18:00 and later than -1.25,
    // which is 06:00. All four comparisons are false unless both dates are valid, so the opposite
    // of < is not >=.
    return m_status == valid && date.m_status == valid && DoubleFromDate(m_dt) < DoubleFromDate(date.m_dt);
}
bool COleDateTime::operator>(const COleDateTime &date) const noexcept
{
    return m_status == valid && date.m_status == valid && DoubleFromDate(m_dt) > DoubleFromDate(date.m_dt);
}
bool COleDateTime::operator<=(const COleDateTime &date) const noexcept
{
    return m_status == valid && date.m_status == valid && DoubleFromDate(m_dt) <= DoubleFromDate(date.m_dt);
}
bool COleDateTime::operator>=(const COleDateTime &date) const noexcept
{
    return m_status == valid && date.m_status == valid && DoubleFromDate(m_dt) >= DoubleFromDate(date.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan &dateSpan) const noexcept
{
    COleDateTime result;
    // Null is tested before invalid, so a null operand gives null even if the other one is
    // invalid.
    if (m_status == null || dateSpan.GetStatus() == COleDateTimeSpan::null) {
        result.m_status = null;
    } else if (m_status != valid || dateSpan.GetStatus() != COleDateTimeSpan::valid) {
        result.m_status = invalid;
    } else {
        // Adding half a day to -1.25 gives -0.75 + 0.5 = -0.25, which goes back to -1.75: 18:00 on
        // the same day.
        const double linear = DoubleFromDate(m_dt) + dateSpan.m_span;
        result.m_dt = DateFromDouble(linear);
        // The negated form also catches NaN. The value computed stays in m_dt; the status alone
        // marks it invalid.
        if (!(linear >= MIN_DATE && linear < MAX_DATE + 1.0)) result.m_status = invalid;
    }
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan &dateSpan) const noexcept
{
    // Goes through the addition, so the same status and range rules hold.
    return *this + -dateSpan;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime &date) const noexcept
{
    COleDateTimeSpan span;
    // Both dates are made linear before they are subtracted, so the span comes out right when day
    // 0 lies between them.
    if (m_status == null || date.m_status == null)
        span.SetStatus(COleDateTimeSpan::null);
    else if (m_status != valid || date.m_status != valid)
        span.SetStatus(COleDateTimeSpan::invalid);
    else
        span.m_span = DoubleFromDate(m_dt) - DoubleFromDate(date.m_dt);
    return span;
}

// The LCID has no name and no effect: the text is read by the user's locale whatever the caller
// passes.
bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID)
{
    AfxTime::Parsed p;
    if (!lpszDate || !AfxTime::ParseText(lpszDate, p)) {
        m_dt = 0;
        m_status = invalid;
        return false;
    }
    if (dwFlags & VAR_DATEVALUEONLY) p.hour = p.minute = p.second = 0;
    // Runs before the year test, so with this flag a year out of range does no harm. With both
    // flags set the result is day 0 at midnight.
    if (dwFlags & VAR_TIMEVALUEONLY) p.year = 1899, p.month = 12, p.day = 30;
    if (p.year < 100 || p.year > 9999) {  // a date the type cannot hold: the system's overflow answer
        m_dt = -1;
        m_status = invalid;
        return false;
    }
    // The fields may still be impossible together, such as 31 April or minute 75; SetDateTime has
    // the last word.
    return SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second) == valid;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status == null) return CString();
    AfxTime::DateFields f;
    if (m_status != valid || !AfxTime::FieldsFromDate(m_dt, f)) return CString(AfxTime::kInvalidDateTime);

    bool showDate = !(dwFlags & VAR_TIMEVALUEONLY);
    bool showTime = !(dwFlags & VAR_DATEVALUEONLY);
    if (!(dwFlags & (VAR_TIMEVALUEONLY | VAR_DATEVALUEONLY))) {
        // As the system shows a DATE: no date on day 0, no time at midnight.
        if (f.dayNumber == 0) showDate = false;
        else if (f.secondOfDay == 0) showTime = false;
    }
    // Reached with both flags set, which would otherwise leave nothing to show.
    if (!showDate && !showTime) showTime = true;

    std::wstring dateFormat, timeFormat;
    locale_t loc;
    // These two LCIDs have fixed forms in the "C" locale, so their text is the same on each
    // machine: 3/5/2024 2:05:09 PM for the first, 03/05/2024 14:05:09 for the second. Other values
    // take the user's forms.
    if (lcid == AfxTime::kLcidUsEnglish) {
        dateFormat = L"%-m/%-d/%Y";
        timeFormat = L"%-I:%M:%S %p";
        loc = AfxTime::CLocale();
    } else if (lcid == AfxTime::kLcidInvariant) {
        dateFormat = L"%m/%d/%Y";
        timeFormat = L"%H:%M:%S";
        loc = AfxTime::CLocale();
    } else {
        const AfxTime::UserTimeLocale &user = AfxTime::UserLocale();
        dateFormat = user.dateFormat;
        timeFormat = user.timeFormat;
        loc = user.loc;
    }
    std::wstring format;
    if (showDate) format = dateFormat;
    if (showDate && showTime) format += L' ';
    if (showTime) format += timeFormat;
    return AfxTime::ToCString(AfxTime::FormatTmIn(format, AfxTime::TmFromFields(f), loc));
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    if (m_status == null) return CString();
    AfxTime::DateFields f;
    if (m_status != valid || !AfxTime::FieldsFromDate(m_dt, f)) return CString(AfxTime::kInvalidDateTime);
    // A null format becomes an empty one here and ends as an empty string.
    const std::wstring format = AfxTime::TranslateStrftimeFormat(lpszFormat);
    return AfxTime::ToCString(AfxTime::FormatTm(format.c_str(), AfxTime::TmFromFields(f)));
}

CString COleDateTime::Format(UINT nFormatID) const
{
    CString strFormat;
    return strFormat.LoadString(nFormatID) ? Format(strFormat.GetString()) : CString();
}

// --- COleDateTimeSpan ----------------------------------------------------

LONGLONG COleDateTimeSpan::RoundedSeconds() const noexcept
{
    // Rounding to whole seconds keeps a span such as 1/24 day, which a double cannot hold exactly,
    // from falling a second short of the hour. The limit 9.0e18 lies below 2^63, about 9.22e18, so
    // llround has room; spans outside it, and NaN, give 0.
    const double secs = m_span * 86400.0;
    // A span beyond any date range is not a count of seconds; clamp, never overflow.
    if (!(secs > -9.0e18 && secs < 9.0e18)) return 0;
    return std::llround(secs);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan &dateSpan) const noexcept
{
    COleDateTimeSpan result;
    // Null goes before invalid, as it does for dates. No range is tested, since a span has no
    // first or last day.
    if (m_status == null || dateSpan.m_status == null)
        result.m_status = null;
    else if (m_status != valid || dateSpan.m_status != valid)
        result.m_status = invalid;
    else
        result.m_span = m_span + dateSpan.m_span;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan &dateSpan) const noexcept
{
    return *this + -dateSpan;
}

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const
{
    // A null span prints as nothing and an invalid one as a fixed text, so the format is used for
    // valid spans alone.
    if (m_status == null) return CString();
    if (m_status != valid) return CString(AfxTime::kInvalidDateTimeSpan);
    return AfxTime::ToCString(AfxTime::FormatTimeSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds()));
}

CString COleDateTimeSpan::Format(UINT nID) const
{
    CString strFormat;
    return strFormat.LoadString(nID) ? Format(strFormat.GetString()) : CString();
}

/*
 * Converts CTime, a count of seconds since 1970 in UTC, to and from calendar fields, DOS and
 * system time structures and text. Local fields go in through mktime and come out through
 * localtime_r, while the GMT forms use the shared calendar code in AfxTime. The field getters,
 * GetAsSystemTime and Format all start from GetLocalTm, so a time it cannot convert shows up as 0,
 * false or an empty string.
 */
#include <atltime.h>
#include "TimeCivil.h"
#include <cerrno>

namespace AfxTime {
namespace {

// mktime answers -1 both for failure and for one second before 1970.
bool LocalToTime(struct tm &t, __time64_t &out) noexcept
{
    // errno may hold an error from an earlier call. Left uncleared, it would make a genuine -1
    // look like a failure.
    errno = 0;
    const time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1) && errno != 0) return false;
    out = static_cast<__time64_t>(r);
    return true;
}

}  // namespace
}  // namespace AfxTime

CTime WINAPI CTime::GetCurrentTime() noexcept
{
    return CTime(static_cast<__time64_t>(::time(nullptr)));
}

BOOL WINAPI CTime::IsValidFILETIME(const FILETIME &ft) noexcept
{
    // The system's conversions take FILETIMEs up to 0x7FFFFFFFFFFFFFFF.
    return (ft.dwHighDateTime & 0x80000000u) == 0;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) noexcept
    : m_time(-1)
{
    // mktime would roll month 13 into the next year, so such fields are refused first and m_time
    // stays -1. The day is checked against 31 only; 31 April passes and mktime turns it into 1
    // May.
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 ||
        nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
        return;
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    __time64_t value;
    if (AfxTime::LocalToTime(t, value)) m_time = value;
}

// Date bits are seven of year from 1980, four of month and five of day: 0x5A21 gives 45, 1 and 1,
// so 2025-01-01. Seconds are stored halved; 30 and 31 give 60 and 62, which the main constructor
// refuses.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST) noexcept
    : CTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
            (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST)
{
}

CTime::CTime(const SYSTEMTIME &st, int nDST) noexcept
    : m_time(0)
{
    // A year before 1900 leaves the time at 0, whereas bad fields in a later year give the -1 of
    // the main constructor.
    if (st.wYear >= 1900) *this = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

CTime::CTime(const FILETIME &ft, int) noexcept
{
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A FILETIME is already UTC, so no zone is applied. The division drops fractions of a second,
    // and dates before 1970 come out negative.
    m_time = static_cast<__time64_t>(ticks / kVnFileTimeTicksPerSecond) - kVnSecondsFrom1601To1970;
}

struct tm *CTime::GetGmtTm(struct tm *ptm) const noexcept
{
    if (!ptm) return nullptr;
    AfxTime::TmFromUnixSeconds(m_time, *ptm);
    return ptm;
}

struct tm *CTime::GetLocalTm(struct tm *ptm) const noexcept
{
    if (!ptm) return nullptr;
    const time_t t = static_cast<time_t>(m_time);
    return localtime_r(&t, ptm);
}

bool CTime::GetAsSystemTime(SYSTEMTIME &st) const noexcept
{
    struct tm t;
    // The order matters: t is filled only when GetLocalTm succeeds. The year limits are those a
    // SYSTEMTIME can hold.
    if (!GetLocalTm(&t) || t.tm_year + 1900 < 1601 || t.tm_year + 1900 > 30827) return false;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return true;
}

int CTime::GetYear() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_year + 1900 : 0; }
int CTime::GetMonth() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_mon + 1 : 0; }
int CTime::GetDay() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_mday : 0; }
int CTime::GetHour() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_hour : 0; }
int CTime::GetMinute() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_min : 0; }
int CTime::GetSecond() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_sec : 0; }
// Sunday is 1 and Saturday 7, one more than tm_wday, which leaves 0 free for failure.
int CTime::GetDayOfWeek() const noexcept { struct tm t; return GetLocalTm(&t) ? t.tm_wday + 1 : 0; }

CString CTime::Format(LPCTSTR pFormat) const
{
    struct tm t;
    if (!pFormat || !GetLocalTm(&t)) return CString();
    // The translated format is a temporary that lives until the whole statement ends, so its
    // c_str() stays valid throughout FormatTm.
    const std::wstring s = AfxTime::FormatTm(AfxTime::TranslateStrftimeFormat(pFormat).c_str(), t);
    return CString(s.c_str(), static_cast<int>(s.size()));
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t;
    if (!pFormat || !GetGmtTm(&t)) return CString();
    const std::wstring s = AfxTime::FormatTm(AfxTime::TranslateStrftimeFormat(pFormat).c_str(), t);
    return CString(s.c_str(), static_cast<int>(s.size()));
}

CString CTime::Format(UINT nFormatID) const
{
    CString strFormat;
    // The format comes from a string resource; one that fails to load gives an empty string.
    return strFormat.LoadString(nFormatID) ? Format(strFormat.GetString()) : CString();
}

CString CTime::FormatGmt(UINT nFormatID) const
{
    CString strFormat;
    return strFormat.LoadString(nFormatID) ? FormatGmt(strFormat.GetString()) : CString();
}

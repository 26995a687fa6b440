// CTime and CTimeSpan: seconds since 1970-01-01 UTC in 64 bits, shown in
// local time. Times before 1970 are kept and converted like any other.
#pragma once
#include "afxstr.h"
#include <ctime>

#ifndef _TIME64_T_DEFINED
#define _TIME64_T_DEFINED
typedef long long __time64_t;
#endif

struct tm;

class CTimeSpan {
public:
    CTimeSpan() noexcept : m_timeSpan(0) {}
    CTimeSpan(__time64_t time) noexcept : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    {
        m_timeSpan = nSecs + 60 * (nMins + 60 * (nHours + (__time64_t)24 * lDays));
    }

    // Parts truncate toward zero, so a negative span has negative parts.
    LONGLONG GetDays() const noexcept { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
    LONG GetHours() const noexcept { return LONG(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
    LONG GetMinutes() const noexcept { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
    LONG GetSeconds() const noexcept { return LONG(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const noexcept { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan span) const noexcept { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan span) const noexcept { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
    CTimeSpan &operator+=(CTimeSpan span) noexcept { m_timeSpan += span.m_timeSpan; return *this; }
    CTimeSpan &operator-=(CTimeSpan span) noexcept { m_timeSpan -= span.m_timeSpan; return *this; }
    bool operator==(CTimeSpan span) const noexcept { return m_timeSpan == span.m_timeSpan; }
    bool operator!=(CTimeSpan span) const noexcept { return m_timeSpan != span.m_timeSpan; }
    bool operator<(CTimeSpan span) const noexcept { return m_timeSpan < span.m_timeSpan; }
    bool operator>(CTimeSpan span) const noexcept { return m_timeSpan > span.m_timeSpan; }
    bool operator<=(CTimeSpan span) const noexcept { return m_timeSpan <= span.m_timeSpan; }
    bool operator>=(CTimeSpan span) const noexcept { return m_timeSpan >= span.m_timeSpan; }

    // %D days, %H hours, %M minutes, %S seconds (two digits; %#H etc. without
    // the leading zero), %% a percent sign.
    CString Format(LPCTSTR pFormat) const;
    CString Format(UINT nID) const;

    // The archive form: the seconds as a 64-bit integer.
    CArchive &Serialize64(CArchive &ar);

private:
    __time64_t m_timeSpan;
};

class CTime {
public:
    static CTime WINAPI GetCurrentTime() noexcept;
    static BOOL WINAPI IsValidFILETIME(const FILETIME &ft) noexcept;

    CTime() noexcept : m_time(0) {}
    CTime(__time64_t time) noexcept : m_time(time) {}
    // Local time; nDST < 0 lets the time zone rules decide. Fields out of
    // range give the invalid time -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1) noexcept;
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1) noexcept;
    // A local time; years before 1900 give the time 0, as the framework does.
    CTime(const SYSTEMTIME &st, int nDST = -1) noexcept;
    // The same instant (sub-second part dropped).
    CTime(const FILETIME &ft, int nDST = -1) noexcept;

    CTime &operator=(__time64_t time) noexcept { m_time = time; return *this; }
    CTime &operator+=(CTimeSpan span) noexcept { m_time += span.GetTimeSpan(); return *this; }
    CTime &operator-=(CTimeSpan span) noexcept { m_time -= span.GetTimeSpan(); return *this; }
    CTimeSpan operator-(CTime time) const noexcept { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan span) const noexcept { return CTime(m_time - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const noexcept { return CTime(m_time + span.GetTimeSpan()); }
    bool operator==(CTime time) const noexcept { return m_time == time.m_time; }
    bool operator!=(CTime time) const noexcept { return m_time != time.m_time; }
    bool operator<(CTime time) const noexcept { return m_time < time.m_time; }
    bool operator>(CTime time) const noexcept { return m_time > time.m_time; }
    bool operator<=(CTime time) const noexcept { return m_time <= time.m_time; }
    bool operator>=(CTime time) const noexcept { return m_time >= time.m_time; }

    struct tm *GetGmtTm(struct tm *ptm) const noexcept;
    struct tm *GetLocalTm(struct tm *ptm) const noexcept;
    // Local time, milliseconds 0; false when the time cannot be shown.
    bool GetAsSystemTime(SYSTEMTIME &st) const noexcept;
    __time64_t GetTime() const noexcept { return m_time; }

    // Local fields; 0 when the time cannot be shown.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;  // 1 = Sunday

    // strftime codes of the original run time, including the '#' flag
    // (%#d: no leading zero; %#c, %#x: the long date form).
    CString Format(LPCTSTR pFormat) const;
    CString FormatGmt(LPCTSTR pFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(UINT nFormatID) const;

    // The archive form: the seconds as a 64-bit integer.
    CArchive &Serialize64(CArchive &ar);

private:
    __time64_t m_time;
};

CArchive &AFXAPI operator<<(CArchive &ar, CTime time);
CArchive &AFXAPI operator>>(CArchive &ar, CTime &rtime);
CArchive &AFXAPI operator<<(CArchive &ar, CTimeSpan span);
CArchive &AFXAPI operator>>(CArchive &ar, CTimeSpan &rspan);

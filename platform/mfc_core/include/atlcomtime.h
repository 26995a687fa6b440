// COleDateTime and COleDateTimeSpan: the automation DATE, a double counting
// days from 1899-12-30 00:00 with the time of day as the fraction. Before that
// day the fraction still counts forward from midnight (-1.5 is 1899-12-29
// 12:00), so arithmetic goes through a linear day count.
#pragma once
#include "atltime.h"

typedef double DATE;

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif
#ifndef MIN_DATE
#define MIN_DATE (-657434L)  // 0100-01-01
#endif
#ifndef MAX_DATE
#define MAX_DATE 2958465L  // 9999-12-31
#endif
#define AFX_OLE_DATETIME_ERROR (-1)
#define AFX_OLE_DATETIME_HALFSECOND (1.0 / (2.0 * (60.0 * 60.0 * 24.0)))

class COleDateTimeSpan;

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    static COleDateTime WINAPI GetCurrentTime();

    COleDateTime() noexcept : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc) noexcept : m_dt(dtSrc), m_status(valid) {}
    // Local time of the instant.
    COleDateTime(__time64_t timeSrc) noexcept { *this = timeSrc; }
    COleDateTime(const SYSTEMTIME &systimeSrc) noexcept { *this = systimeSrc; }
    // The instant, converted to local time.
    COleDateTime(const FILETIME &filetimeSrc) noexcept { *this = filetimeSrc; }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
    {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }
    COleDateTime(WORD wDosDate, WORD wDosTime) noexcept;

    COleDateTime &operator=(DATE dtSrc) noexcept { m_dt = dtSrc; m_status = valid; return *this; }
    COleDateTime &operator=(const __time64_t &timeSrc) noexcept;
    COleDateTime &operator=(const SYSTEMTIME &systimeSrc) noexcept;
    COleDateTime &operator=(const FILETIME &filetimeSrc) noexcept;

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // Rounded to the nearest second; false unless valid and within 100..9999.
    bool GetAsSystemTime(SYSTEMTIME &sysTime) const noexcept;

    // AFX_OLE_DATETIME_ERROR unless valid.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;  // 1 = Sunday
    int GetDayOfYear() const noexcept;  // 1 = January 1st

    // Each returns 0 for valid; fields out of range leave the value invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    int SetDate(int nYear, int nMonth, int nDay) noexcept { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) noexcept { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    bool operator==(const COleDateTime &date) const noexcept;
    bool operator!=(const COleDateTime &date) const noexcept { return !(*this == date); }
    bool operator<(const COleDateTime &date) const noexcept;
    bool operator>(const COleDateTime &date) const noexcept;
    bool operator<=(const COleDateTime &date) const noexcept;
    bool operator>=(const COleDateTime &date) const noexcept;

    COleDateTime operator+(const COleDateTimeSpan &dateSpan) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan &dateSpan) const noexcept;
    COleDateTime &operator+=(const COleDateTimeSpan &dateSpan) noexcept { return *this = *this + dateSpan; }
    COleDateTime &operator-=(const COleDateTimeSpan &dateSpan) noexcept { return *this = *this - dateSpan; }
    COleDateTimeSpan operator-(const COleDateTime &date) const noexcept;

    // Reads ISO 8601 (yyyy-mm-dd[ hh:mm[:ss]]), the user's short date and time
    // forms, and dates with month names. VAR_DATEVALUEONLY drops the time,
    // VAR_TIMEVALUEONLY the date. False (and invalid) for anything else.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = 0x0400);

    // The user's short date and time (LC_TIME); the date is left out on
    // 1899-12-30 and the time at midnight, unless dwFlags asks for one part.
    // LCID 0x0409 gives the US English form, 0x007F the invariant one.
    CString Format(DWORD dwFlags = 0, LCID lcid = 0x0400) const;
    // strftime codes, as CTime::Format.
    CString Format(LPCTSTR lpszFormat) const;
    CString Format(UINT nFormatID) const;

    DATE m_dt;
    DateTimeStatus m_status;

    // The linear day count that ordering and arithmetic use.
    static double WINAPI DoubleFromDate(DATE date) noexcept;
    static DATE WINAPI DateFromDouble(double f) noexcept;
};

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() noexcept : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc) noexcept : m_span(dblSpanSrc), m_status(valid) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    {
        SetDateTimeSpan(lDays, nHours, nMins, nSecs);
    }

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    {
        m_span = double(lDays) + double(nHours) / 24 + double(nMins) / (24 * 60) + double(nSecs) / (24 * 60 * 60);
        m_status = valid;
    }
    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }
    operator double() const noexcept { return m_span; }

    // Totals in whole units, from the span rounded to the nearest second.
    double GetTotalDays() const noexcept { return double(RoundedSeconds() / 86400); }
    double GetTotalHours() const noexcept { return double(RoundedSeconds() / 3600); }
    double GetTotalMinutes() const noexcept { return double(RoundedSeconds() / 60); }
    double GetTotalSeconds() const noexcept { return double(RoundedSeconds()); }
    LONG GetDays() const noexcept { return LONG(RoundedSeconds() / 86400); }
    LONG GetHours() const noexcept { return LONG(RoundedSeconds() / 3600 % 24); }
    LONG GetMinutes() const noexcept { return LONG(RoundedSeconds() / 60 % 60); }
    LONG GetSeconds() const noexcept { return LONG(RoundedSeconds() % 60); }

    COleDateTimeSpan operator+(const COleDateTimeSpan &dateSpan) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan &dateSpan) const noexcept;
    COleDateTimeSpan &operator+=(const COleDateTimeSpan &dateSpan) noexcept { return *this = *this + dateSpan; }
    COleDateTimeSpan &operator-=(const COleDateTimeSpan &dateSpan) noexcept { return *this = *this - dateSpan; }
    COleDateTimeSpan operator-() const noexcept { COleDateTimeSpan s(*this); s.m_span = -m_span; return s; }
    bool operator==(const COleDateTimeSpan &dateSpan) const noexcept
    {
        return m_status == dateSpan.m_status && (m_status != valid || m_span == dateSpan.m_span);
    }
    bool operator!=(const COleDateTimeSpan &dateSpan) const noexcept { return !(*this == dateSpan); }
    bool operator<(const COleDateTimeSpan &s) const noexcept { return BothValid(s) && m_span < s.m_span; }
    bool operator>(const COleDateTimeSpan &s) const noexcept { return BothValid(s) && m_span > s.m_span; }
    bool operator<=(const COleDateTimeSpan &s) const noexcept { return BothValid(s) && m_span <= s.m_span; }
    bool operator>=(const COleDateTimeSpan &s) const noexcept { return BothValid(s) && m_span >= s.m_span; }

    // %D, %H, %M, %S and %% as CTimeSpan::Format.
    CString Format(LPCTSTR pFormat) const;
    CString Format(UINT nID) const;

    double m_span;
    DateTimeSpanStatus m_status;

private:
    LONGLONG RoundedSeconds() const noexcept;
    bool BothValid(const COleDateTimeSpan &s) const noexcept { return m_status == valid && s.m_status == valid; }
};

// The archive form: the status as a 32-bit integer, then the double.
CArchive &AFXAPI operator<<(CArchive &ar, COleDateTime dateSrc);
CArchive &AFXAPI operator>>(CArchive &ar, COleDateTime &dateSrc);
CArchive &AFXAPI operator<<(CArchive &ar, COleDateTimeSpan dateSpanSrc);
CArchive &AFXAPI operator>>(CArchive &ar, COleDateTimeSpan &dateSpanSrc);

// In a CArray, CList or CMap the framework writes these bit for bit: the
// double, the 32-bit status and four bytes of padding (written as zero).
template <class TYPE> void AFXAPI SerializeElements(CArchive &ar, TYPE *pElements, INT_PTR nCount);
template <> void AFXAPI SerializeElements<COleDateTime>(CArchive &ar, COleDateTime *pElements, INT_PTR nCount);
template <> void AFXAPI SerializeElements<COleDateTimeSpan>(CArchive &ar, COleDateTimeSpan *pElements, INT_PTR nCount);

// The archive forms of the time types, as the framework has written them
// since its 64-bit time: CTime and CTimeSpan as 64-bit seconds; COleDateTime
// and COleDateTimeSpan as a 32-bit status and the double.
#include <afx.h>
#include <atltime.h>
#include <atlcomtime.h>

// The archive's direction decides between writing and reading, so both operators below can share
// this method.
CArchive &CTime::Serialize64(CArchive &ar)
{
    if (ar.IsStoring()) return ar << static_cast<LONGLONG>(m_time);
    // Reading into a LONGLONG fixes the stored size at 64 bits, however __time64_t is declared.
    LONGLONG value;
    ar >> value;
    m_time = value;
    return ar;
}

// Same layout as CTime: one 64-bit count with no tag, so the reader must know which of the two
// types was written.
CArchive &CTimeSpan::Serialize64(CArchive &ar)
{
    if (ar.IsStoring()) return ar << static_cast<LONGLONG>(m_timeSpan);
    LONGLONG value;
    ar >> value;
    m_timeSpan = value;
    return ar;
}

// Serialize64 is not const, so storing works on a copy; loading takes a reference so that the
// value reaches the caller's object.
CArchive &AFXAPI operator<<(CArchive &ar, CTime time) { return time.Serialize64(ar); }
CArchive &AFXAPI operator>>(CArchive &ar, CTime &rtime) { return rtime.Serialize64(ar); }
CArchive &AFXAPI operator<<(CArchive &ar, CTimeSpan span) { return span.Serialize64(ar); }
CArchive &AFXAPI operator>>(CArchive &ar, CTimeSpan &rspan) { return rspan.Serialize64(ar); }

namespace {

// A status from a file that is none of the known ones reads as invalid.
template <typename Status> Status StatusFromArchive(LONG value)
{
    // 0 and 2 are kept, everything else becomes 1: a stored 7 reads as 1. The enum therefore never
    // holds a value outside the three.
    return value == 0 ? Status(0) : value == 2 ? Status(2) : Status(1);
}

}  // namespace

CArchive &AFXAPI operator<<(CArchive &ar, COleDateTime dateSrc)
{
    // Status first, then the double. The cast fixes the status at 32 bits, and the reader below
    // must keep the same order.
    return ar << static_cast<LONG>(dateSrc.m_status) << dateSrc.m_dt;
}

CArchive &AFXAPI operator>>(CArchive &ar, COleDateTime &dateSrc)
{
    LONG status;
    ar >> status >> dateSrc.m_dt;
    dateSrc.m_status = StatusFromArchive<COleDateTime::DateTimeStatus>(status);
    return ar;
}

CArchive &AFXAPI operator<<(CArchive &ar, COleDateTimeSpan dateSpanSrc)
{
    return ar << static_cast<LONG>(dateSpanSrc.m_status) << dateSpanSrc.m_span;
}

CArchive &AFXAPI operator>>(CArchive &ar, COleDateTimeSpan &dateSpanSrc)
{
    LONG status;
    // The raw status goes through a LONG so that it can be checked before it becomes an enum
    // value.
    ar >> status >> dateSpanSrc.m_span;
    dateSpanSrc.m_status = StatusFromArchive<COleDateTimeSpan::DateTimeSpanStatus>(status);
    return ar;
}

namespace {

// Array elements have another layout than single objects: the 8-byte value first, then the 4-byte
// status, then 4 bytes of zero, 16 in all. Loading must read the padding too, or the next element
// would start 4 bytes early.
template <typename T, typename Status> void SerializeBitwise(CArchive &ar, T &value, Status &status)
{
    if (ar.IsStoring()) {
        ar << value << static_cast<LONG>(status) << static_cast<DWORD>(0);
    } else {
        LONG stored;
        DWORD padding;
        ar >> value >> stored >> padding;
        status = StatusFromArchive<Status>(stored);
    }
}

}  // namespace

// Handles just the elements; the count is not written here and must already be known to the
// caller.
template <> void AFXAPI SerializeElements<COleDateTime>(CArchive &ar, COleDateTime *pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) SerializeBitwise(ar, pElements[i].m_dt, pElements[i].m_status);
}

template <> void AFXAPI SerializeElements<COleDateTimeSpan>(CArchive &ar, COleDateTimeSpan *pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) SerializeBitwise(ar, pElements[i].m_span, pElements[i].m_status);
}

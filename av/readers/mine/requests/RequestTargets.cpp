// The order, equality and stream tests of the three kinds of target.
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/FormatRequestTarget.h"
#include "readers/mine/requests/VideoRequestTarget.h"

namespace QuarnAV {

namespace {

// -1, 0 or 1.
template <class T>
int Compare(const T& a, const T& b)
{
    // Needs only operator<, so values where neither is less count as equal and give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ranges order by start, then end; the end flags take no part.
int CompareRanges(const CTRange& a, const CTRange& b)
{
    // A nonzero difference in the starts settles the order. For ranges 0 to 10 and 0 to 20 the
    // starts give 0, so the ends decide and the result is -1.
    if (int c = Compare(a.GetLeft().Ticks(), b.GetLeft().Ticks()))
        return c;
    return Compare(a.GetRight().Ticks(), b.GetRight().Ticks());
}

int CompareInfos(const CMediaStreamInfo& a, const CMediaStreamInfo& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int ComparePaths(const CString& a, const CString& b)
{
    // Case counts here, unlike in SamePathIgnoringCase, so paths that differ only in case order
    // apart.
    int c = a.Compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SamePathIgnoringCase(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}

// The other target as this one's class, or null when it is of another kind.
template <class T>
const T* SameKind(const T& self, const CMineRequestTarget& other)
{
    // The type value stands for the class, so the cast is made only after the two types match.
    return other.GetType() == self.GetType() ? static_cast<const T*>(&other) : nullptr;
}

UINT HalvesOf(LONGLONG value)
{
    // Folds 64 bits into 32 so that the high half counts too: 0x100000002 gives 2 ^ 1 = 3. The
    // cast to unsigned makes the shift of a negative value bring in zeros.
    return UINT(ULONGLONG(value)) ^ UINT(ULONGLONG(value) >> 32);
}

} // namespace

// Format targets.

bool CFormatRequestTarget::operator<(const CMineRequestTarget& other) const
{
    // Targets of different classes share one order, so the kind must be settled before any field
    // is read.
    if (other.GetType() != GetType())
        return GetType() < other.GetType();
    return ComparePaths(m_path, other.GetPath()) < 0;
}

bool CFormatRequestTarget::operator==(const CMineRequestTarget& other) const
{
    // Ignores the case of the path, whereas CTargetKey builds its equality from operator<. Two
    // spellings of one path are therefore equal targets but separate map keys.
    return other.GetType() == GetType() && SamePathIgnoringCase(m_path, other.GetPath());
}

bool CFormatRequestTarget::IsEqualStream(const CMineRequestTarget& other) const
{
    // This comparison counts case, so it is stricter about the path than operator==.
    return other.GetType() == GetType() && m_path == other.GetPath();
}

bool CFormatRequestTarget::IsEqualFormat(const CMineRequestTarget& other) const
{
    // A format target names no format of its own, so any two of them match, whatever their paths.
    return other.GetType() == GetType();
}

// Audio targets.

bool CAudioRequestTarget::operator<(const CMineRequestTarget& other) const
{
    if (other.GetType() != GetType())
        return GetType() < other.GetType();
    const auto& o = static_cast<const CAudioRequestTarget&>(other);
    // The first field that differs decides: a target starting at 0 on stream 2 sorts before one
    // starting at 100 on stream 1.
    if (int c = CompareRanges(m_range, o.m_range))
        return c < 0;
    if (int c = Compare(m_stream, o.m_stream))
        return c < 0;
    if (int c = CompareInfos(m_info, o.m_info))
        return c < 0;
    return ComparePaths(m_path, o.m_path) < 0;
}

bool CAudioRequestTarget::operator==(const CMineRequestTarget& other) const
{
    if (other.GetType() != GetType())
        return false;
    const auto& o = static_cast<const CAudioRequestTarget&>(other);
    return m_range == o.m_range && m_stream == o.m_stream && m_info == o.m_info
        && SamePathIgnoringCase(m_path, o.m_path);
}

bool CAudioRequestTarget::IsEqualStream(const CMineRequestTarget& other) const
{
    const auto* o = SameKind(*this, other);
    // Range and description are left out, so targets for different parts of one stream match.
    return o && m_path == o->m_path && m_stream == o->m_stream;
}

bool CAudioRequestTarget::IsEqualFormat(const CMineRequestTarget& other) const
{
    const auto* o = SameKind(*this, other);
    // Neither path nor stream counts, so targets in different files can match.
    return o && m_info == o->m_info;
}

UINT CAudioRequestTarget::GetHash() const
{
    // Keys that compare equal must hash alike. The order ignores the end flags of a range, so they
    // must stay out of the hash as well. A range from 0 to 1 contributes 0 ^ 1 = 1.
    return PathHash() ^ UINT(m_info.GetHash()) ^ UINT(m_stream) ^ HalvesOf(m_range.GetLeft().Ticks())
        ^ HalvesOf(m_range.GetRight().Ticks());
}

// Video targets.

bool CVideoRequestTarget::operator<(const CMineRequestTarget& other) const
{
    if (other.GetType() != GetType())
        return GetType() < other.GetType();
    const auto& o = static_cast<const CVideoRequestTarget&>(other);
    // Frame number comes before time, so time only orders targets with the same frame number.
    if (int c = Compare(m_frame, o.m_frame))
        return c < 0;
    if (int c = Compare(m_time.Ticks(), o.m_time.Ticks()))
        return c < 0;
    if (int c = Compare(m_stream, o.m_stream))
        return c < 0;
    if (int c = CompareInfos(m_info, o.m_info))
        return c < 0;
    return ComparePaths(m_path, o.m_path) < 0;
}

bool CVideoRequestTarget::operator==(const CMineRequestTarget& other) const
{
    if (other.GetType() != GetType())
        return false;
    const auto& o = static_cast<const CVideoRequestTarget&>(other);
    return m_frame == o.m_frame && m_time == o.m_time && m_stream == o.m_stream && m_info == o.m_info
        && SamePathIgnoringCase(m_path, o.m_path);
}

bool CVideoRequestTarget::IsEqualStream(const CMineRequestTarget& other) const
{
    const auto* o = SameKind(*this, other);
    // Frame, time and description play no part; only kind, path with case, and stream do.
    return o && m_path == o->m_path && m_stream == o->m_stream;
}

bool CVideoRequestTarget::IsEqualFormat(const CMineRequestTarget& other) const
{
    const auto* o = SameKind(*this, other);
    return o && m_info == o->m_info;
}

UINT CVideoRequestTarget::GetHash() const
{
    // Time is left out, which is allowed: targets that differ only in time share a hash and are
    // told apart by operator<.
    return PathHash() ^ UINT(m_info.GetHash()) ^ UINT(m_frame) ^ UINT(m_stream);
}

} // namespace QuarnAV

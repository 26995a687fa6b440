/*
 * Keeps the comparison, hash and copy rules for what audio and video descriptions have in common.
 * The virtual operators rest on BaseEquals and BaseCompare, which the video description also calls
 * before it looks at its own fields.
 */
#include "engine/formats/MediaStreamInfo.h"

namespace QuarnAV {

IMPLEMENT_DYNAMIC(CMediaStreamInfo, CObject)

CMediaStreamInfo::CMediaStreamInfo(const CMediaStreamInfo& other)
    : CObject(), m_sampleCount(other.m_sampleCount), m_minerType(other.m_minerType),
      m_modifiedTime(other.m_modifiedTime)
{
}

// CObject forbids copying, so the members are assigned one by one and the base is left out.
CMediaStreamInfo& CMediaStreamInfo::operator=(const CMediaStreamInfo& other)
{
    m_sampleCount = other.m_sampleCount;
    m_minerType = other.m_minerType;
    m_modifiedTime = other.m_modifiedTime;
    return *this;
}

bool CMediaStreamInfo::BaseEquals(const CMediaStreamInfo& other) const
{
    return m_sampleCount == other.m_sampleCount && m_minerType == other.m_minerType
        && m_modifiedTime.dwLowDateTime == other.m_modifiedTime.dwLowDateTime
        && m_modifiedTime.dwHighDateTime == other.m_modifiedTime.dwHighDateTime;
}

int CMediaStreamInfo::BaseCompare(const CMediaStreamInfo& other) const
{
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (int c = order(m_sampleCount, other.m_sampleCount))
        return c;
    // The high half of the file time must decide before the low half: high 1, low 0 is later than
    // high 0, low 5.
    if (int c = order(m_modifiedTime.dwHighDateTime, other.m_modifiedTime.dwHighDateTime))
        return c;
    if (int c = order(m_modifiedTime.dwLowDateTime, other.m_modifiedTime.dwLowDateTime))
        return c;
    return order(LONG(m_minerType), LONG(other.m_minerType));
}

bool CMediaStreamInfo::operator==(const CMediaStreamInfo& other) const
{
    return BaseEquals(other);
}

bool CMediaStreamInfo::operator<(const CMediaStreamInfo& other) const
{
    return BaseCompare(other) < 0;
}

DWORD CMediaStreamInfo::GetHash() const
{
    return DWORD(m_sampleCount) ^ DWORD(m_minerType) ^ m_modifiedTime.dwLowDateTime ^ m_modifiedTime.dwHighDateTime;
}

bool CMediaStreamInfo::CopyReadOnlyAttributes(const CMediaStreamInfo& other)
{
    // Compared before the assignment, since afterwards the two would be equal.
    bool changed = !BaseEquals(other);
    // The qualified name prevents virtual dispatch; the video operator= would also copy frame rate
    // and picture format.
    CMediaStreamInfo::operator=(other);
    return changed;
}

} // namespace QuarnAV

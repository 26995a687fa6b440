/*
 * Describes video whose frame rate also selects the unit of media time. At a fixed rate media time
 * counts frames and the length in ticks is derived from the sample count; at rate -1 media time is
 * in ticks and m_duration holds the length. GetDuration, GetMediaEnd and GetScaleMedia2Std all
 * make this choice through IsVariableRate and must stay in agreement.
 */
#include "engine/formats/VideoStreamInfo.h"
#include "engine/base/EngineMath.h"
#include "engine/time/Rounding.h"
#include "engine/time/TimeScale.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TPos.h"

#include <cmath>

namespace QuarnAV {

// This 1 is the MFC class schema; Serialize writes a separate number for the fields.
IMPLEMENT_SERIAL(CVideoStreamInfo, CMediaStreamInfo, 1)

bool CVideoStreamInfo::IsStatic() const
{
    return std::fabs(m_frameRate) <= 1e-6;
}

bool CVideoStreamInfo::IsVariableRate() const
{
    return std::fabs(m_frameRate + 1.0) <= 1e-6;
}

CVideoStreamInfo& CVideoStreamInfo::operator=(const CMediaStreamInfo& other)
{
    // The inner assignment picks the defaulted operator because *video has the exact type; through
    // a CMediaStreamInfo reference it would call this one again.
    if (auto* video = dynamic_cast<const CVideoStreamInfo*>(&other))
        return *this = *video;
    CMediaStreamInfo::operator=(other);
    return *this;
}

bool CVideoStreamInfo::operator==(const CMediaStreamInfo& other) const
{
    auto* video = dynamic_cast<const CVideoStreamInfo*>(&other);
    // BaseEquals cannot see the kind, so the cast has to succeed first. m_duration counts at a
    // fixed rate too, although GetDuration does not use it there.
    return video && BaseEquals(other) && m_interlacing == video->m_interlacing
        && std::fabs(m_frameRate - video->m_frameRate) <= 1e-6 && m_format == video->m_format
        && m_duration == video->m_duration;
}

bool CVideoStreamInfo::operator<(const CMediaStreamInfo& other) const
{
    if (int c = BaseCompare(other))
        return c < 0;
    auto* video = dynamic_cast<const CVideoStreamInfo*>(&other);
    if (!video)
        return false; // audio descriptions come first
    if (m_interlacing != video->m_interlacing)
        return m_interlacing < video->m_interlacing;
    if (m_frameRate != video->m_frameRate)
        return m_frameRate < video->m_frameRate;
    if (m_duration != video->m_duration)
        return m_duration < video->m_duration;
    return m_format < video->m_format;
}

DWORD CVideoStreamInfo::GetHash() const
{
    return CMediaStreamInfo::GetHash() ^ DWORD(m_interlacing) ^ Detail::HashOfDouble(m_frameRate)
        ^ m_format.GetHash() ^ m_duration.GetHash();
}

CTDur CVideoStreamInfo::GetDuration() const
{
    if (IsVariableRate())
        return m_duration;
    return CTDur(RoundNearestEven(double(GetSampleCount()) * GetScaleMedia2Std().GetScale()));
}

CTPos CVideoStreamInfo::GetMediaEnd() const
{
    if (IsVariableRate())
        return CTPos() + m_duration;
    return CTPos(GetSampleCount());
}

CTimeXForm CVideoStreamInfo::GetScaleMedia2Std() const
{
    if (IsVariableRate())
        return CTimeXForm();
    return CTimeXForm(GetScaleToStandard(m_frameRate), CDouble128());
}

bool CVideoStreamInfo::CopyReadOnlyAttributes(const CVideoStreamInfo& other)
{
    bool changed = m_format.CopyReadOnlyAttributes(other.m_format);
    // The common part must be copied even when the picture format already reported a change, which
    // a short-circuiting || would skip. Frame rate, scanning and m_duration stay.
    changed |= CMediaStreamInfo::CopyReadOnlyAttributes(other);
    return changed;
}

} // namespace QuarnAV

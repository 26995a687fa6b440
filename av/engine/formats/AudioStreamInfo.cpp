/*
 * Joins the common stream description to a PCM layout. Assignment, comparison and hashing let the
 * base class handle the common part and add the layout, while the time methods combine the base's
 * sample count with the layout's sample rate.
 */
#include "engine/formats/AudioStreamInfo.h"
#include "engine/time/TimeScale.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TPos.h"

namespace QuarnAV {

// MFC writes the class name and schema number into archives, so changing either stops existing
// ones from loading.
IMPLEMENT_SERIAL(CAudioStreamInfo, CMediaStreamInfo, 1)

CAudioStreamInfo& CAudioStreamInfo::operator=(const CMediaStreamInfo& other)
{
    // Overload resolution picks the memberwise assignment here, so this does not recurse. Any
    // other kind of description leaves m_format as it was.
    if (auto* audio = dynamic_cast<const CAudioStreamInfo*>(&other))
        return *this = *audio;
    CMediaStreamInfo::operator=(other);
    return *this;
}

bool CAudioStreamInfo::operator==(const CMediaStreamInfo& other) const
{
    auto* audio = dynamic_cast<const CAudioStreamInfo*>(&other);
    return audio && BaseEquals(other) && m_format == audio->m_format;
}

bool CAudioStreamInfo::operator<(const CMediaStreamInfo& other) const
{
    if (int c = BaseCompare(other))
        return c < 0;
    auto* audio = dynamic_cast<const CAudioStreamInfo*>(&other);
    if (!audio)
        return true; // audio before every other kind
    return m_format < audio->m_format;
}

DWORD CAudioStreamInfo::GetHash() const
{
    return m_format.GetHash() ^ CMediaStreamInfo::GetHash();
}

CTDur CAudioStreamInfo::GetDuration() const
{
    // For example, 96000 samples at 48000 per second last two seconds.
    CTDur duration(GetSampleCount());
    duration.SetToStandardRate(double(m_format.GetSampleRate()));
    return duration;
}

CTPos CAudioStreamInfo::GetMediaEnd() const
{
    return CTPos(GetSampleCount());
}

CTimeXForm CAudioStreamInfo::GetScaleMedia2Std() const
{
    return CTimeXForm(GetScaleToStandard(double(m_format.GetSampleRate())), CDouble128());
}

bool CAudioStreamInfo::CopyReadOnlyAttributes(const CAudioStreamInfo& other)
{
    bool changed = CMediaStreamInfo::CopyReadOnlyAttributes(other);
    // Uses |= rather than || so that the layout is copied even when the common part has already
    // changed.
    changed |= m_format.CopyReadOnlyAttributes(other.m_format);
    return changed;
}

} // namespace QuarnAV

/*
 * Compares and combines requested sample ranges, treating configurations of other kinds as asking
 * for nothing.
 */
#include "Cmd/Audio/AudioConfig.h"

namespace QuarnAV::Cmd::Audio {

bool CAudioConfig::IsEqual(const CConfig& other) const
{
    const auto* audio = dynamic_cast<const CAudioConfig*>(&other);
    return audio && audio->m_range == m_range;
}

void CAudioConfig::Merge(const CConfig& other)
{
    if (const auto* audio = dynamic_cast<const CAudioConfig*>(&other))
        m_range |= audio->m_range;
}

bool CAudioConfig::Contains(const CConfig* other) const
{
    const auto* audio = dynamic_cast<const CAudioConfig*>(other);
    // A null request also counts as contained. [0, 100) contains [20, 50) because their hull is
    // still [0, 100).
    return !audio || (m_range | audio->m_range) == m_range;
}

} // namespace QuarnAV::Cmd::Audio

/*
 * Splits the luminance table into a black part and a white part at one rounded index. Two
 * thresholds in a row merge into one, because the first leaves nothing but black and white for the
 * second to act on. Tweens and merges with other kinds of effect go to the base class.
 */
#include "effects/adjustments/ThresholdParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

void CThresholdParams::MakeLumTable(DWORD* table) const
{
    // The threshold counts only through n, so any value gives a whole table.
    LONG n = RoundHalfUp(m_threshold * 255.0);
    // The last black entry: -1 leaves no black at all and 255 leaves no white. A threshold of 0.5
    // gives 127.5, rounded to 128, so white starts at entry 129.
    n = n < -1 ? -1 : n > 255 ? 255 : n;
    for (LONG i = 0; i < 256; ++i)
        table[i] = i <= n ? 0u : 0x00FFFFFFu;
}

CEffectParams* CThresholdParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CThresholdParams*>(other);
    if (!to)
        return CLumTableParams::TweenParams(t, other);
    auto* result = new CThresholdParams;
    result->m_threshold = TweenReal(m_threshold, to->m_threshold, t, 0.0, 1.0);
    return result;
}

CEffectParams* CThresholdParams::Merge(const CEffectParams* next) const
{
    const auto* then = dynamic_cast<const CThresholdParams*>(next);
    if (!then)
        return CLumTableParams::Merge(next);
    auto* result = new CThresholdParams;
    // Thresholds 0.6 then 0.3 merge to 0.6, since the second keeps black black and white white. A
    // second threshold of 1.0 turns white black too, so it replaces the first.
    result->m_threshold = then->m_threshold < 1.0 ? m_threshold : then->m_threshold;
    return result;
}

bool CThresholdParams::operator==(const CThresholdParams& other) const
{
    return NearlyEqual(m_threshold, other.m_threshold);
}

bool CThresholdParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CThresholdParams*>(&other);
    return same && *this == *same;
}

void CThresholdParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_threshold);
}

} // namespace QuarnAV::Effects

/*
 * Leaves bytes below a threshold as they are and passes the rest through the entry function of the
 * inversion effect, so both effects round alike. The same table serves every channel. Merging is
 * not overridden here, since the result of two such maps is in general not another one.
 */
#include "effects/adjustments/SolarizeParams.h"

#include "effects/EffectRounding.h"
#include "effects/adjustments/InvertParams.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

void CSolarizeParams::MakeColourTable(BYTE* table, BYTE) const
{
    // The threshold counts only through n, so any value gives a whole table.
    LONG n = RoundHalfUp(m_threshold * 256.0);
    // The count of entries left alone: 0 inverts the whole table and 256 inverts nothing.
    n = n < 0 ? 0 : n > 256 ? 256 : n;
    // With threshold 0.5 and opacity 1, n is 128: entry 127 stays 127, entry 128 becomes 127 and
    // entry 255 becomes 0.
    for (LONG i = 0; i < 256; ++i)
        table[i] = i < n ? BYTE(i) : CInvertParams::InvertEntry(i, m_opacity);
}

CEffectParams* CSolarizeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CSolarizeParams*>(other);
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CSolarizeParams;
    result->m_threshold = TweenReal(m_threshold, to->m_threshold, t, 0.0, 1.0);
    result->m_opacity = TweenReal(m_opacity, to->m_opacity, t, 0.0, 1.0);
    return result;
}

bool CSolarizeParams::operator==(const CSolarizeParams& other) const
{
    return NearlyEqual(m_threshold, other.m_threshold) && NearlyEqual(m_opacity, other.m_opacity);
}

bool CSolarizeParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CSolarizeParams*>(&other);
    return same && *this == *same;
}

void CSolarizeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_threshold);
    SerializeDouble(ar, m_opacity);
}

} // namespace QuarnAV::Effects

/*
 * Builds one table for all the colour bytes by moving each value towards 255 minus itself, in
 * proportion to an opacity. Because an entry is linear in the opacity, merging two inversions or
 * mixing one with the unchanged picture gives another inversion, with only the opacity to work
 * out.
 */
#include "effects/adjustments/InvertParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CInvertParams& CInvertParams::operator=(const CInvertParams& other)
{
    CColourTableParams::operator=(other);
    m_opacity = other.m_opacity;
    return *this;
}

BYTE CInvertParams::InvertEntry(LONG i, double opacity)
{
    // For i = 100, opacity 1 gives 155, opacity 0 gives 100, and opacity 0.25 gives 113.75,
    // rounded to 114. An opacity within 0 to 1 keeps the result between i and 255 - i, so it fits
    // a byte.
    return BYTE(RoundHalfUp((255 - 2 * i) * opacity + i));
}

void CInvertParams::MakeColourTable(BYTE* table, BYTE) const
{
    for (LONG i = 0; i < 256; ++i)
        table[i] = InvertEntry(i, m_opacity);
}

CEffectParams* CInvertParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CInvertParams*>(other);
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CInvertParams;
    result->m_opacity = TweenReal(m_opacity, to->m_opacity, t, 0.0, 1.0);
    return result;
}

CEffectParams* CInvertParams::Merge(const CEffectParams* next) const
{
    const auto* after = dynamic_cast<const CInvertParams*>(next);
    if (!after)
        return CColourTableParams::Merge(next);
    auto* result = new CInvertParams;
    // An inversion scales distances from 127.5 by 1 - 2 * opacity, and these factors multiply. Two
    // full inversions give 1 + 1 - 2 = 0, which changes nothing; 0.25 and 0.5 give 0.5, a flat
    // grey.
    result->m_opacity = m_opacity + after->m_opacity - 2.0 * m_opacity * after->m_opacity;
    return result;
}

CEffectParams* CInvertParams::Mix(double t) const
{
    auto* result = new CInvertParams;
    // Opacity 0.8 mixed at 0.5 becomes 0.4, halfway between the untouched bytes and this
    // inversion.
    result->m_opacity = m_opacity * t;
    return result;
}

bool CInvertParams::operator==(const CInvertParams& other) const
{
    return NearlyEqual(m_opacity, other.m_opacity);
}

bool CInvertParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CInvertParams*>(&other);
    return same && *this == *same;
}

void CInvertParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_opacity);
}

} // namespace QuarnAV::Effects

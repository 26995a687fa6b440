/*
 * Fills a 256-entry table of colours indexed by luminance: the entries share one hue and
 * saturation while the lightness climbs with the index. Tweening and equality first check that the
 * other object is of the same kind, and a tween towards a different kind is left to the base
 * class.
 */
#include "effects/adjustments/ColourizeParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <Kernel/HSL.h>

#include <afx.h>

namespace QuarnAV::Effects {

void CColourizeParams::MakeLumTable(DWORD* table) const
{
    constexpr double step = 1.0 / 255.0;
    for (LONG i = 0; i < 256; ++i) {
        double l = i * step + m_luminanceOffset;
        // Keeps the shifted lightness within 0 to 1. With an offset of 0.5, entry 51 gets 0.2 +
        // 0.5 = 0.7, and entries from 128 up all get 1.0.
        l = l >= 1.0 ? 1.0 : l > 0.0 ? l : 0.0;
        table[i] = Kernel::HSLToRGB(m_hue, m_saturation, l);
    }
}

CEffectParams* CColourizeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CColourizeParams*>(other);
    if (!to)
        return CLumTableParams::TweenParams(t, other);
    auto* result = new CColourizeParams;
    result->m_hue = TweenReal(m_hue, to->m_hue, t, 0.0, 1.0);
    result->m_saturation = TweenReal(m_saturation, to->m_saturation, t, 0.0, 1.0);
    result->m_luminanceOffset = TweenReal(m_luminanceOffset, to->m_luminanceOffset, t, -1.0, 1.0);
    return result;
}

bool CColourizeParams::operator==(const CColourizeParams& other) const
{
    return NearlyEqual(m_hue, other.m_hue) && NearlyEqual(m_saturation, other.m_saturation) &&
           NearlyEqual(m_luminanceOffset, other.m_luminanceOffset);
}

bool CColourizeParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CColourizeParams*>(&other);
    return same && *this == *same;
}

void CColourizeParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_hue);
    SerializeDouble(ar, m_saturation);
    // A schema 10 archive has no bytes for the offset, so reading one here would eat into whatever
    // follows; the member keeps its present value instead, 0.0 in a new object.
    if (ar.IsStoring() || schema >= 11)
        SerializeDouble(ar, m_luminanceOffset);
}

} // namespace QuarnAV::Effects

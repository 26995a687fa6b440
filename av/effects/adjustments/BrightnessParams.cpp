/*
 * Builds, tweens, merges and stores a colour table that shifts each entry by a whole number of
 * steps.
 */
#include "effects/adjustments/BrightnessParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CBrightnessParams& CBrightnessParams::operator=(const CBrightnessParams& other)
{
    // Assignment takes over the base part too, which the copy constructor does not.
    CColourTableParams::operator=(other);
    m_brightness = other.m_brightness;
    return *this;
}

void CBrightnessParams::MakeColourTable(BYTE* table, BYTE) const
{
    // The sum is a LONG, so it cannot wrap before it is limited: 200 + 100 gives 300, stored as
    // 255.
    for (LONG i = 0; i < 256; ++i)
        table[i] = LimitToByte(i + m_brightness);
}

CEffectParams* CBrightnessParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CBrightnessParams*>(other);
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CBrightnessParams;
    // Limiting first makes the cast to SHORT lossless. Halfway from 10 to 21 is 15.5, which
    // becomes 16.
    result->m_brightness = SHORT(TweenClampedInt(m_brightness, to->m_brightness, t, -255, 255));
    return result;
}

CEffectParams* CBrightnessParams::Merge(const CEffectParams* next) const
{
    const auto* after = dynamic_cast<const CBrightnessParams*>(next);
    // A null next ends up here as well.
    if (!after)
        return CColourTableParams::Merge(next);
    auto* result = new CBrightnessParams;
    result->m_brightness = SHORT(m_brightness + after->m_brightness);
    return result;
}

bool CBrightnessParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CBrightnessParams*>(&other);
    return same && *this == *same;
}

void CBrightnessParams::Serialize(CArchive& ar)
{
    // The schema comes first, then the base part, then the value; reading depends on the same
    // order.
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_brightness;
    else
        ar >> m_brightness;
}

} // namespace QuarnAV::Effects

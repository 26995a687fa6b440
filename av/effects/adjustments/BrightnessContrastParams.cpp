/*
 * Builds, tweens, merges and stores a colour table that adds brightness and then stretches the
 * values about a centre.
 */
#include "effects/adjustments/BrightnessContrastParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

void CBrightnessContrastParams::MakeColourTable(BYTE* table, BYTE) const
{
    constexpr double step = 1.0 / 255.0;
    for (LONG i = 0; i < 256; ++i) {
        // For entry 51 (0.2 of full scale) with brightness 0.1, contrast 1 and centre 0.25: (0.2 +
        // 0.1 - 0.25) * 2 + 0.25 = 0.35, times 255 is 89.25, stored as 89.
        const double v = ((i * step + m_brightness - m_centre) * (m_contrast + 1.0) + m_centre) * 255.0;
        table[i] = LimitToByte(RoundHalfUp(v));
    }
}

CEffectParams* CBrightnessContrastParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CBrightnessContrastParams*>(other);
    // Also taken when other is null, as dynamic_cast then gives null.
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CBrightnessContrastParams;
    result->m_brightness = TweenReal(m_brightness, to->m_brightness, t, -1.0, 1.0);
    // The lower limit of -1 makes the factor 0; anything below would invert the picture.
    result->m_contrast = TweenReal(m_contrast, to->m_contrast, t, -1.0, 256.0);
    result->m_centre = TweenReal(m_centre, to->m_centre, t, 0.0, 1.0);
    return result;
}

CEffectParams* CBrightnessContrastParams::Merge(const CEffectParams* next) const
{
    const auto* after = dynamic_cast<const CBrightnessContrastParams*>(next);
    if (!after)
        return CColourTableParams::Merge(next);
    const double b1 = m_brightness, e1 = m_centre, c1 = m_contrast;
    const double b2 = after->m_brightness, e2 = after->m_centre, c2 = after->m_contrast;
    auto* result = new CBrightnessContrastParams;
    // The factors multiply: contrasts 1 and 1 are factors 2 and 2, so the merged contrast is 1 + 2
    // * 1 = 3, factor 4.
    const double c = c1 + (c1 + 1.0) * c2;
    result->m_contrast = c;
    // With the centre fixed, the brightness below takes up the remaining offset. A first contrast
    // of -1 also makes c -1, so the test there keeps both divisors from being zero.
    result->m_centre = 0.25;
    // A merged contrast of -1 flattens everything to the centre; brightness no longer counts.
    result->m_brightness = NearlyEqual(c, -1.0)
                               ? 0.0
                               : (b2 + e1 - e2) / (c1 + 1.0) + (e2 - 0.25) / (c + 1.0) + (b1 - e1) + 0.25;
    return result;
}

bool CBrightnessContrastParams::operator==(const CBrightnessContrastParams& other) const
{
    return NearlyEqual(m_contrast, other.m_contrast) && NearlyEqual(m_brightness, other.m_brightness) &&
           NearlyEqual(m_centre, other.m_centre);
}

bool CBrightnessContrastParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CBrightnessContrastParams*>(&other);
    return same && *this == *same;
}

void CBrightnessContrastParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    // Brightness goes first, unlike the order of the members; the archive layout depends on this
    // order.
    SerializeDouble(ar, m_brightness);
    SerializeDouble(ar, m_contrast);
    SerializeDouble(ar, m_centre);
}

} // namespace QuarnAV::Effects

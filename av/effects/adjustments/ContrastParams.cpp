/*
 * Maps each byte along a straight line through a centre value, working in whole 256ths and
 * limiting the result to 0 to 255. Two such maps with the same centre fold into one; other merges,
 * and tweens towards another kind of effect, go to the base class.
 */
#include "effects/adjustments/ContrastParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CContrastParams& CContrastParams::operator=(const CContrastParams& other)
{
    // Assignment carries the base part across as well, whereas the copy constructor, and so Clone,
    // starts it afresh.
    CColourTableParams::operator=(other);
    m_contrast = other.m_contrast;
    m_centre = other.m_centre;
    return *this;
}

void CContrastParams::MakeColourTable(BYTE* table, BYTE) const
{
    // The slope in 256ths: a contrast of 0 gives 256, 0.5 gives 384 and -1 gives 0, which sends
    // every entry to the centre.
    const LONGLONG k = RoundHalfUp((m_contrast + 1.0) * 256.0);
    for (LONGLONG i = 0; i < 256; ++i) {
        // Adding 128 before the shift rounds to the nearest whole. With k 384 and centre 64, entry
        // 100 gives 64 + 54 = 118, while entry 0 gives 64 - 96 = -32 and is limited to 0.
        const LONGLONG v = m_centre + ((k * (i - m_centre) + 128) >> 8);
        table[i] = BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

CEffectParams* CContrastParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CContrastParams*>(other);
    if (!to)
        return CColourTableParams::TweenParams(t, other);
    auto* result = new CContrastParams;
    result->m_contrast = TweenReal(m_contrast, to->m_contrast, t, -1.0, 256.0);
    result->m_centre = BYTE(TweenClampedInt(m_centre, to->m_centre, t, 0, 255));
    return result;
}

CEffectParams* CContrastParams::Merge(const CEffectParams* next) const
{
    const auto* after = dynamic_cast<const CContrastParams*>(next);
    if (!after || after->m_centre != m_centre)
        return CColourTableParams::Merge(next);
    auto* result = new CContrastParams;
    // The product of the slopes, less one: contrasts 0.5 and 1.0 give 0.5 + 1.5 * 1.0 = 2.0, a
    // slope of 3 = 1.5 * 2.
    result->m_contrast = m_contrast + (m_contrast + 1.0) * after->m_contrast;
    result->m_centre = m_centre;
    return result;
}

bool CContrastParams::operator==(const CContrastParams& other) const
{
    return NearlyEqual(m_contrast, other.m_contrast) && m_centre == other.m_centre;
}

bool CContrastParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CContrastParams*>(&other);
    return same && *this == *same;
}

void CContrastParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_contrast << m_centre;
    else
        ar >> m_contrast >> m_centre;
}

} // namespace QuarnAV::Effects

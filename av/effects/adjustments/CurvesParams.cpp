/*
 * Samples a channel's own curve and the master curve into byte tables, then chains the two lookups
 * into one table. The four curves are archived in array order, so reordering the channel numbers
 * would change the stored format.
 */
#include "effects/adjustments/CurvesParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CCurvesParams::CCurvesParams()
{
    static const double ends[2] = { 0.0, 1.0 };
    for (Kernel::CSpline& curve : m_curves)
        curve.Set(ends, ends, 2);
}

void CCurvesParams::MakeColourTable(BYTE* table, BYTE channel) const
{
    BYTE own[256];
    BYTE master[256];
    // A channel above 2 falls back to curve 0; indexing with 3 would apply the master curve twice.
    m_curves[channel < 3 ? channel : 0].CreateTable(own, 256, 0.0, 1.0, 255.0, 0.0);
    m_curves[Channel_Master].CreateTable(master, 256, 0.0, 1.0, 255.0, 0.0);
    // If own takes 100 to 120 and master takes 120 to 90, entry 100 becomes 90.
    for (int i = 0; i < 256; ++i)
        table[i] = master[own[i]];
}

bool CCurvesParams::operator==(const CCurvesParams& other) const
{
    for (int c = 0; c < 4; ++c)
        if (m_curves[c] != other.m_curves[c])
            return false;
    return true;
}

bool CCurvesParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CCurvesParams*>(&other);
    return same && *this == *same;
}

void CCurvesParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    for (Kernel::CSpline& curve : m_curves)
        curve.Serialize(ar);
}

} // namespace QuarnAV::Effects

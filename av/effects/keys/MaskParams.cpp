/*
 * Keeps the levels settings of the matte, blends, compares and archives them, and copies them into
 * a CMaskOp. The four range setters keep each range ordered by pushing its other end along, while
 * tweening, loading and SetIntoTarget assign the fields as they stand. The input and output ranges
 * do not affect each other here.
 */
#include "effects/keys/MaskParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

void CMaskParams::SetLowIn(double value)
{
    // With a range of 0.2 to 0.5, setting the low end to 0.7 gives 0.7 to 0.7.
    m_lowIn = value;
    if (m_highIn < value)
        m_highIn = value;
}

void CMaskParams::SetHighIn(double value)
{
    m_highIn = value;
    if (m_lowIn > value)
        m_lowIn = value;
}

void CMaskParams::SetLowOut(double value)
{
    m_lowOut = value;
    if (m_highOut < value)
        m_highOut = value;
}

void CMaskParams::SetHighOut(double value)
{
    m_highOut = value;
    if (m_lowOut > value)
        m_lowOut = value;
}

CEffectParams* CMaskParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CMaskParams*>(other);
    if (!to)
        return nullptr;
    // The tweened ranges are taken as they come, not reordered.
    auto* result = new CMaskParams;
    result->m_lowIn = TweenReal(m_lowIn, to->m_lowIn, t, -1e100, 1e100);
    result->m_lowOut = TweenReal(m_lowOut, to->m_lowOut, t, -1e100, 1e100);
    result->m_highIn = TweenReal(m_highIn, to->m_highIn, t, -1e100, 1e100);
    result->m_highOut = TweenReal(m_highOut, to->m_highOut, t, -1e100, 1e100);
    // The flag and the channel have no middle value: below t = 0.5 they are this object's, from
    // 0.5 on the other's.
    result->m_invert = t < 0.5 ? m_invert : to->m_invert;
    result->m_channel = t < 0.5 ? m_channel : to->m_channel;
    return result;
}

bool CMaskParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CMaskOp*>(target);
    if (!op)
        return false;
    op->m_lowIn = m_lowIn;
    op->m_lowOut = m_lowOut;
    op->m_highOut = m_highOut;
    op->m_highIn = m_highIn;
    op->m_invert = m_invert;
    op->m_channel = m_channel;
    return true;
}

bool CMaskParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    taken = t;
    return true;
}

bool CMaskParams::operator==(const CMaskParams& other) const
{
    return NearlyEqual(m_lowIn, other.m_lowIn) && NearlyEqual(m_lowOut, other.m_lowOut) &&
           NearlyEqual(m_highOut, other.m_highOut) && NearlyEqual(m_highIn, other.m_highIn) &&
           m_invert == other.m_invert && m_channel == other.m_channel;
}

bool CMaskParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CMaskParams*>(&other);
    // The cast pointer has the derived type, so this picks the field-by-field overload and does
    // not call itself again.
    return same && *this == *same;
}

void CMaskParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    // This order is the archive's layout and differs from the order of the members; changing it
    // would misread settings already stored.
    SerializeDouble(ar, m_lowIn);
    SerializeDouble(ar, m_highIn);
    SerializeDouble(ar, m_lowOut);
    SerializeDouble(ar, m_highOut);
    if (ar.IsStoring()) {
        ar << BYTE(m_invert ? 1 : 0) << LONG(m_channel);
    } else {
        BYTE invert = 0;
        LONG channel = 0;
        ar >> invert >> channel;
        m_invert = invert != 0;
        // The number is not checked here; CMaskOp falls back to luminance for a channel it does
        // not know.
        m_channel = Channel(channel);
    }
}

} // namespace QuarnAV::Effects

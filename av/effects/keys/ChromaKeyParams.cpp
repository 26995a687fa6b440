/*
 * Holds the chroma key's settings, blends, compares and archives them, and hands them to a
 * CChromaKeyOp through SetIntoTarget. Low and high are kept in order only by their setters;
 * tweening and loading write the fields directly, so an unordered pair can stand here until the
 * operation's own setters settle it.
 */
#include "effects/keys/ChromaKeyParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cmath>

namespace QuarnAV::Effects {

namespace {

void SerializeFlag(CArchive& ar, bool& flag)
{
    if (ar.IsStoring()) {
        ar << BYTE(flag ? 1 : 0);
    } else {
        BYTE value = 0;
        ar >> value;
        flag = value != 0;
    }
}

} // namespace

// Clone comes through here, so a clone also starts from a default base part, while assignment
// copies the base.
CChromaKeyParams::CChromaKeyParams(const CChromaKeyParams& other)
    : CEffectParams(), m_low(other.m_low), m_high(other.m_high), m_feather(other.m_feather),
      m_drainSeed(other.m_drainSeed), m_seed(other.m_seed), m_mask(other.m_mask)
{
}

void CChromaKeyParams::SetLow(double low)
{
    m_low = low;
    if (m_high < low)
        m_high = low;
}

void CChromaKeyParams::SetHigh(double high)
{
    m_high = high;
    if (m_low > high)
        m_low = high;
}

CEffectParams* CChromaKeyParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CChromaKeyParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CChromaKeyParams;
    result->m_low = TweenReal(m_low, to->m_low, t, -1e100, 1e100);
    result->m_high = TweenReal(m_high, to->m_high, t, -1e100, 1e100);
    result->m_feather = TweenReal(m_feather, to->m_feather, t, -1e100, 1e100);
    // A flag cannot be blended: it switches halfway, and t = 0.5 already takes the other side.
    result->m_mask = t < 0.5 ? m_mask : to->m_mask;
    result->m_drainSeed = t < 0.5 ? m_drainSeed : to->m_drainSeed;
    result->m_seed = TweenColour(m_seed, to->m_seed, t);
    return result;
}

bool CChromaKeyParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CChromaKeyOp*>(target);
    if (!op)
        return false;
    // The order decides what an unordered pair becomes: low 0.8 followed by high 0.3 leaves both
    // at 0.3.
    op->SetLow(m_low);
    op->SetHigh(m_high);
    op->SetMask(m_mask);
    op->SetSeed(m_seed);
    op->SetFeather(m_feather);
    op->SetDrainSeed(m_drainSeed);
    return true;
}

bool CChromaKeyParams::Scale(double s)
{
    // Only the feather follows the picture's size; the thresholds are colour distances.
    m_feather *= s;
    return true;
}

bool CChromaKeyParams::Scale(double, double)
{
    return std::fabs(m_feather) <= 1e-6;
}

bool CChromaKeyParams::UsesVerticalCoherence() const
{
    return std::fabs(m_feather) <= 1e-6;
}

bool CChromaKeyParams::operator==(const CChromaKeyParams& other) const
{
    return NearlyEqual(m_low, other.m_low) && NearlyEqual(m_high, other.m_high) &&
           NearlyEqual(m_feather, other.m_feather) && m_mask == other.m_mask && m_seed == other.m_seed &&
           m_drainSeed == other.m_drainSeed;
}

bool CChromaKeyParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CChromaKeyParams*>(&other);
    return same && *this == *same;
}

void CChromaKeyParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_low);
    SerializeDouble(ar, m_high);
    SerializeDouble(ar, m_feather);
    if (ar.IsStoring()) {
        ar << DWORD(m_seed);
    } else {
        DWORD seed = 0;
        ar >> seed;
        m_seed = seed;
    }
    SerializeFlag(ar, m_mask);
    // Fields no longer kept are still read, so that the archive stands where the next data begins.
    // Schema 12 has nothing to skip, and below schema 13 m_drainSeed keeps the value it had before
    // the load.
    if (schema >= 13) {
        SerializeFlag(ar, m_drainSeed);
    } else if (schema == 11) {
        double dropped = 0;
        BYTE droppedFlag = 0;
        SerializeDouble(ar, dropped);
        ar >> droppedFlag;
    } else if (schema <= 10) {
        LONG dropped = 0;
        ar >> dropped;
    }
}

} // namespace QuarnAV::Effects

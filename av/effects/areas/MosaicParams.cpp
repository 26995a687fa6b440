#include "effects/areas/MosaicParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CEffectParams* CMosaicParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CMosaicParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CMosaicParams;
    result->m_xSize = TweenReal(m_xSize, to->m_xSize, t, 1.0, 1e100);
    result->m_ySize = TweenReal(m_ySize, to->m_ySize, t, 1.0, 1e100);
    return result;
}

bool CMosaicParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CMosaicOp*>(target);
    if (!op)
        return false;
    op->m_projectRect = GetScaledProjectRect();
    op->m_cellWidth = RoundHalfUp(m_xSize);
    op->m_cellHeight = RoundHalfUp(m_ySize);
    return true;
}

bool CMosaicParams::Scale(double sx, double sy)
{
    m_xSize *= sx;
    m_ySize *= sy;
    return true;
}

bool CMosaicParams::IsIdentity() const
{
    return m_xSize < 1.5 && m_ySize < 1.5;
}

bool CMosaicParams::operator==(const CMosaicParams& other) const
{
    return NearlyEqual(m_xSize, other.m_xSize) && NearlyEqual(m_ySize, other.m_ySize);
}

bool CMosaicParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CMosaicParams*>(&other);
    return same && *this == *same;
}

void CMosaicParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_xSize);
    SerializeDouble(ar, m_ySize);
}

} // namespace QuarnAV::Effects

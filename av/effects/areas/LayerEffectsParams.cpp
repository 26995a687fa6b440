#include "effects/areas/LayerEffectsParams.h"

#include "engine/archive/PersistRef.h"

#include <Common/Interpolater.h>

#include <afx.h>

namespace QuarnAV::Effects {

CEffectParams* CLayerEffectsParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CLayerEffectsParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CLayerEffectsParams;
    Kernel::CPtr<QCInterpolater> at(new QCInterpolater(t));
    result->m_effects.SetTween(m_effects, to->m_effects, at);
    return result;
}

bool CLayerEffectsParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CLayerEffectsOp*>(target);
    if (!op)
        return false;
    op->GetLayerEffects() = m_effects;
    op->GetLayerEffects().SetCacheMode(3);
    return true;
}

bool CLayerEffectsParams::Scale(double s)
{
    m_effects.SetScale(m_effects.GetScale() * s);
    return true;
}

CRect CLayerEffectsParams::GetAffectedRect(const CRect& input) const
{
    return m_effects.GetOutputRect(input, nullptr, 1.0);
}

CRect CLayerEffectsParams::GetRequiredRect(const CRect& output) const
{
    return m_effects.GetInputRect(output, nullptr);
}

bool CLayerEffectsParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CLayerEffectsParams*>(&other);
    return same && *this == *same;
}

void CLayerEffectsParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    m_effects.Serialize(ar);
}

} // namespace QuarnAV::Effects

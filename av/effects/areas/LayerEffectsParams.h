// Layer effects on a video frame: the raster library's shadows and glows.
#pragma once

#include "effects/EffectParams.h"
#include "effects/areas/LayerEffectsOp.h"

#include <Raster/LayerEffects.h>

namespace QuarnAV::Effects {

class CLayerEffectsParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CLayerEffectsParams() = default;
    CLayerEffectsParams(const CLayerEffectsParams& other) = default;
    CLayerEffectsParams& operator=(const CLayerEffectsParams& other) = default;
    ~CLayerEffectsParams() override = default;

    const Raster::CLayerEffects& GetLayerEffects() const { return m_effects; }
    void SetLayerEffects(const Raster::CLayerEffects& effects) { m_effects = effects; }

    // Schema 10, the effect part, then the layer effects' own record.
    void Serialize(CArchive& ar) override;
    CLayerEffectsParams* Clone() const override { return new CLayerEffectsParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CLayerEffectsOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool IsResultCached() const override { return true; }
    bool Scale(double s) override;
    bool Scale(double, double) override { return false; }
    bool IsIdentity() const override { return !m_effects.IsAnyEnabled(); }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CLayerEffectsParams& other) const { return m_effects == other.m_effects; }
    using CEffectParams::operator==;
    CRect GetAffectedRect(const CRect& input) const override;
    CRect GetRequiredRect(const CRect& output) const override;

private:
    Raster::CLayerEffects m_effects;
};

} // namespace QuarnAV::Effects

// Draws the raster library's layer effects (shadows, glows) of a frame into a
// fresh output bitmap of the required rectangle; the input is never changed.
#pragma once

#include "effects/EffectOp.h"

#include <Raster/LayerEffects.h>

namespace QuarnAV::Effects {

class CLayerEffectsOp : public CEffectOp
{
public:
    CLayerEffectsOp();

    bool IsInPlace() const override { return false; }
    CmdResult ExecuteInto(EFFECTCOPYSTRUCT* job) override;

    Raster::CLayerEffects& GetLayerEffects() { return m_effects; }

private:
    Raster::CLayerEffects m_effects;
};

} // namespace QuarnAV::Effects

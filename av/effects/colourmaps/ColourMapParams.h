// The base of the point colour effects: each reduces to a lookup table, which
// is what they merge, mix and tween by. A colour map takes any transform as it
// is, since a pixel's result depends on its colour alone.
#pragma once

#include "effects/EffectParams.h"

namespace QuarnAV::Effects {

class CColourMapParams : public CEffectParams
{
public:
    ~CColourMapParams() override = default;

    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    bool UsesVerticalCoherence() const override { return false; }
    // Maps exactly 256 colour values (red in the low byte) in place, each as the
    // effect maps a pixel of that colour; the high byte becomes 0.
    virtual void MapColours(DWORD* colours) const = 0;

protected:
    CColourMapParams() = default;
    CColourMapParams(const CColourMapParams&) = default;
    CColourMapParams& operator=(const CColourMapParams&) = default;
};

} // namespace QuarnAV::Effects

// A shadow lying on the ground behind the object: slanted back from its foot
// and flattened to half its height. Slot 7; drawn beneath every other effect.
#pragma once

#include "ShadowEffect.h"

namespace Raster {

class CCastShadowEffect : public CShadowEffect
{
public:
    static constexpr int s_nSlot = 7;

    CCastShadowEffect()
    {
        m_offsetX = 0.0;
        m_offsetY = 0.0;
        m_blur = 3.0;
        m_opacity = 127;
        SetSlant(1.0, -0.8, 0.0, 0.5);
    }
    CCastShadowEffect(const CCastShadowEffect&) = default;
    CCastShadowEffect& operator=(const CCastShadowEffect&) = default;

    int GetSlot() const override { return s_nSlot; }
    CCastShadowEffect* Clone() const override { return new CCastShadowEffect(*this); }
};

} // namespace Raster

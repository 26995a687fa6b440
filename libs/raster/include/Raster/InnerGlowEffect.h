// A glow inwards from the object's edge, drawn within it. Slot 3.
#pragma once

#include "BlurredAlphaEffect.h"

namespace Raster {

class CInnerGlowEffect : public CBlurredAlphaEffect
{
public:
    static constexpr int s_nSlot = 3;

    CInnerGlowEffect()
    {
        m_colour = 0x0000FFFF;
        m_blur = 6.0;
    }
    CInnerGlowEffect(const CInnerGlowEffect&) = default;
    CInnerGlowEffect& operator=(const CInnerGlowEffect&) = default;

    int GetSlot() const override { return s_nSlot; }
    CInnerGlowEffect* Clone() const override { return new CInnerGlowEffect(*this); }
    double GetGain() const override { return 2.0; }
    bool IsInner() const override { return true; }
};

} // namespace Raster

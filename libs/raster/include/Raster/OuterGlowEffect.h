// A glow around the object: its alpha blurred in place and doubled, so that the
// glow is strong at the object's edge. Slot 1.
#pragma once

#include "BlurredAlphaEffect.h"

namespace Raster {

class COuterGlowEffect : public CBlurredAlphaEffect
{
public:
    static constexpr int s_nSlot = 1;

    COuterGlowEffect()
    {
        m_colour = 0x0000FFFF;
        m_blur = 6.0;
    }
    COuterGlowEffect(const COuterGlowEffect&) = default;
    COuterGlowEffect& operator=(const COuterGlowEffect&) = default;

    int GetSlot() const override { return s_nSlot; }
    COuterGlowEffect* Clone() const override { return new COuterGlowEffect(*this); }
    double GetGain() const override { return 2.0; }
};

} // namespace Raster

// A shadow cast inwards from the object's edge, drawn within it. Slot 2.
#pragma once

#include "ShadowEffect.h"

namespace Raster {

class CInnerShadowEffect : public CShadowEffect
{
public:
    static constexpr int s_nSlot = 2;

    CInnerShadowEffect() = default;
    CInnerShadowEffect(const CInnerShadowEffect&) = default;
    CInnerShadowEffect& operator=(const CInnerShadowEffect&) = default;

    int GetSlot() const override { return s_nSlot; }
    CInnerShadowEffect* Clone() const override { return new CInnerShadowEffect(*this); }
    bool IsInner() const override { return true; }
};

} // namespace Raster

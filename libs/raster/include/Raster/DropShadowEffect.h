// The drop shadow: slot 0 of every set of layer effects.
#pragma once

#include "ShadowEffect.h"

namespace Raster {

class CDropShadowEffect : public CShadowEffect
{
public:
    static constexpr int s_nSlot = 0;

    CDropShadowEffect() = default;
    CDropShadowEffect(const CDropShadowEffect&) = default;
    CDropShadowEffect& operator=(const CDropShadowEffect&) = default;

    int GetSlot() const override { return s_nSlot; }
    CDropShadowEffect* Clone() const override { return new CDropShadowEffect(*this); }
};

} // namespace Raster

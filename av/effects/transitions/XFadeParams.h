// The plain cross-fade: no fields and no operation. It tells the render tree to mix
// the incoming source over the outgoing one with the progress as weight.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CXFadeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CXFadeParams() = default;
    CXFadeParams(const CXFadeParams& other) : CCompositorParams(other) {}
    ~CXFadeParams() override = default;

    void Serialize(CArchive& ar) override;
    CXFadeParams* Clone() const override { return new CXFadeParams(*this); }
    // Every cross-fade is the same: a copy of this set at any t.
    CParams* TweenParams(double, const CParams*) const override { return new CXFadeParams(*this); }
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool HasProperties() const override { return false; }
    // Mode 2 mixes the two pictures by the layer's opacity.
    bool IsBlender(BlendMode& mode) const override
    {
        mode = BlendMode_Blend;
        return true;
    }
    using CCompositorParams::IsBlender;
};

} // namespace QuarnAV::Compositors

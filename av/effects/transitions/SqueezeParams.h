// B enters as a band that squeezes A into the rest of the frame (or, without
// SqueezeA, grows over A where it stands). Direction 0 from the bottom, 1 from
// the top, 2 from the right, 3 from the left.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CSqueezeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CSqueezeParams() = default;
    CSqueezeParams(const CSqueezeParams&) = default;
    CSqueezeParams& operator=(const CSqueezeParams&) = default;
    ~CSqueezeParams() override = default;

    void Serialize(CArchive& ar) override;
    CSqueezeParams* Clone() const override { return new CSqueezeParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override { return nullptr; }
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }
    void SetSqueezeA(bool squeeze) { m_squeezeA = squeeze; }
    bool IsSqueezeA() const { return m_squeezeA; }

private:
    LONG m_direction { 3 };
    bool m_squeezeA { true };
};

} // namespace QuarnAV::Compositors

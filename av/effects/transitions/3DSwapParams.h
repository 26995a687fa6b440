// The two pictures swing apart, tilt and change places in depth, B passing in
// front of A at half time.
#pragma once

#include "effects/transitions/3DRectParams.h"

namespace QuarnAV::Compositors {

class C3DSwapParams : public C3DRectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    C3DSwapParams() = default;
    C3DSwapParams(const C3DSwapParams&) = default;
    C3DSwapParams& operator=(const C3DSwapParams&) = default;
    ~C3DSwapParams() override = default;

    void Serialize(CArchive& ar) override;
    C3DSwapParams* Clone() const override { return new C3DSwapParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using C3DRectParams::operator==;
    void GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const override;
};

} // namespace QuarnAV::Compositors

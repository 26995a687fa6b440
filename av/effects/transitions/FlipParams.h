// One card turned over about its own centre, A on its front and B on its back,
// moving away from the camera towards the middle of the transition and back.
#pragma once

#include "effects/transitions/3DRectParams.h"

namespace QuarnAV::Compositors {

class CFlipParams : public C3DRectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CFlipParams() = default;
    CFlipParams(const CFlipParams&) = default;
    CFlipParams& operator=(const CFlipParams&) = default;
    ~CFlipParams() override = default;

    void Serialize(CArchive& ar) override;
    CFlipParams* Clone() const override { return new CFlipParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using C3DRectParams::operator==;
    void GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const override;
};

} // namespace QuarnAV::Compositors

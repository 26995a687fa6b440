// Blurs the pictures towards the middle of the transition and sharpens them
// again while B is mixed over A; Sigma is the blur reached at the middle.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CBlurFadeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CBlurFadeParams() = default;
    CBlurFadeParams(const CBlurFadeParams&) = default;
    CBlurFadeParams& operator=(const CBlurFadeParams&) = default;
    ~CBlurFadeParams() override = default;

    void Serialize(CArchive& ar) override;
    CBlurFadeParams* Clone() const override { return new CBlurFadeParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool Scale(double factor) override;
    bool Scale(double, double) override { return false; }
    // Both by the reach of the full Sigma, so they hold at any progress.
    CRect GetAffectedRect(const CRect& first, const CRect& second) const override;
    void GetRequiredRects(CRect inputs[2], const CRect& output) const override;

    void SetSigma(double sigma) { m_sigma = sigma; }
    double GetSigma() const { return m_sigma; }

private:
    LONG Reach() const;

    double m_sigma { 10.0 };
};

} // namespace QuarnAV::Compositors

// Gaussian blur: the blur amount is the kernel's standard deviation in pixels.
#pragma once

#include "effects/EffectParams.h"
#include "effects/blur/GaussianBlurOp.h"

namespace QuarnAV::Effects {

class CGaussianBlurParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CGaussianBlurParams() = default;
    CGaussianBlurParams(const CGaussianBlurParams& other) = default;
    CGaussianBlurParams& operator=(const CGaussianBlurParams& other) = default;
    ~CGaussianBlurParams() override = default;

    double GetBlur() const { return m_blur; }
    void SetBlur(double blur) { m_blur = blur; }

    void Serialize(CArchive& ar) override;
    CGaussianBlurParams* Clone() const override { return new CGaussianBlurParams(*this); }
    // The blur moves in a straight line, not limited; null for another kind.
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CGaussianBlurOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Scale(double s) override;
    bool Scale(double, double) override { return false; }
    // A kernel that reaches less than two pixels changes too little to run.
    bool IsIdentity() const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CGaussianBlurParams& other) const;
    using CEffectParams::operator==;
    // Grown by the kernel's radius, within the project frame.
    CRect GetAffectedRect(const CRect& input) const override;
    // Grown by the kernel's radius.
    CRect GetRequiredRect(const CRect& output) const override;

protected:
    int Radius() const;

private:
    double m_blur { 0.5 };
};

} // namespace QuarnAV::Effects

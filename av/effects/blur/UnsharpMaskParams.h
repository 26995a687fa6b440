// Unsharp masking: the blur of the Gaussian blur, with the amount of the
// difference added back and a threshold below which changes are dropped.
#pragma once

#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskOp.h"

namespace QuarnAV::Effects {

class CUnsharpMaskParams : public CGaussianBlurParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CUnsharpMaskParams() = default;
    CUnsharpMaskParams(const CUnsharpMaskParams& other) = default;
    CUnsharpMaskParams& operator=(const CUnsharpMaskParams& other) = default;
    ~CUnsharpMaskParams() override = default;

    // 1.0 adds the whole difference from the blurred picture.
    double GetAmount() const { return m_amount; }
    void SetAmount(double amount) { m_amount = amount; }
    // A fraction of the byte range by which every change shrinks.
    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double threshold) { m_threshold = threshold; }

    // Schema 10, the whole blur set, then amount and threshold.
    void Serialize(CArchive& ar) override;
    CUnsharpMaskParams* Clone() const override { return new CUnsharpMaskParams(*this); }
    // With a plain blur set the blur's tween (amount and threshold are dropped).
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CUnsharpMaskOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool IsIdentity() const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CUnsharpMaskParams& other) const;
    using CEffectParams::operator==;
    // Sharpening changes only the pixels it is asked for.
    CRect GetAffectedRect(const CRect& input) const override { return input; }

private:
    double m_amount { 0.5 };
    double m_threshold { 0.0 };
};

} // namespace QuarnAV::Effects

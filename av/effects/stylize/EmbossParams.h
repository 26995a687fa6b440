// Emboss: a grey relief of the frame lit from an angle.
#pragma once

#include "effects/EffectParams.h"
#include "effects/stylize/EmbossOp.h"

namespace QuarnAV::Effects {

class CEmbossParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CEmbossParams() = default;
    // The copy starts from a default video part.
    CEmbossParams(const CEmbossParams& other);
    CEmbossParams& operator=(const CEmbossParams& other) = default;
    ~CEmbossParams() override = default;

    // The light's direction in degrees.
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle) { m_angle = angle; }
    // The distance in pixels between the two pixels compared.
    double GetDepth() const { return m_depth; }
    void SetDepth(double depth) { m_depth = depth; }
    // Percent.
    double GetContrast() const { return m_contrast; }
    void SetContrast(double contrast) { m_contrast = contrast; }
    // Percent of the unchanged frame kept over the relief; 100 leaves the frame.
    double GetBlendSource() const { return m_blendSource; }
    void SetBlendSource(double blendSource) { m_blendSource = blendSource; }

    void Serialize(CArchive& ar) override;
    CEmbossParams* Clone() const override { return new CEmbossParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CEmbossParams& other) const;
    using CEffectParams::operator==;
    // Grown by the shift between the compared pixels.
    CRect GetRequiredRect(const CRect& output) const override;

private:
    double m_angle { 45.0 };
    double m_depth { 1.5 };
    double m_contrast { 100.0 };
    double m_blendSource { 0.0 };
};

} // namespace QuarnAV::Effects

// Transitions that transform A, B or both (AffectedSources 0, 1, 2) while
// mixing them over BlendWidth of the progress about its middle. A copy starts
// its compositor state afresh and takes only the transition's own fields.
#pragma once

#include "effects/CompositorParams.h"

namespace QuarnAV::Compositors {

class CCrossEffectParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    ~CCrossEffectParams() override = default;

    void Serialize(CArchive& ar) override;
    CParamsTarget* CreateTarget() const override { return nullptr; }

    LONG GetAffectedSources() const { return m_affectedSources; }
    double GetBlendWidth() const { return m_blendWidth; }
    // 0 ... 1 over BlendWidth about the middle; a step at 0.5 without a width.
    double MixAt(double progress) const;

protected:
    CCrossEffectParams() = default;
    CCrossEffectParams(const CCrossEffectParams& other)
        : CCompositorParams(), m_affectedSources(other.m_affectedSources), m_blendWidth(other.m_blendWidth)
    {
    }
    CCrossEffectParams& operator=(const CCrossEffectParams&) = default;
    bool CrossFieldsEqual(const CCrossEffectParams& other) const;
    void SetCrossFields(LONG affected, double width) { m_affectedSources = affected, m_blendWidth = width; }

private:
    LONG m_affectedSources { 2 };
    double m_blendWidth { 1.0 };
};

} // namespace QuarnAV::Compositors

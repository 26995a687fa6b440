// Diffuse glow: the bright parts of a frame glow in a colour.
#pragma once

#include "effects/EffectParams.h"
#include "effects/stylize/DiffuseGlowOp.h"

namespace QuarnAV::Effects {

class CDiffuseGlowParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CDiffuseGlowParams() = default;
    CDiffuseGlowParams(const CDiffuseGlowParams& other) = default;
    CDiffuseGlowParams& operator=(const CDiffuseGlowParams& other) = default;
    ~CDiffuseGlowParams() override = default;

    // The blur of the luminance, a standard deviation in pixels.
    double GetBlur() const { return m_blur; }
    void SetBlur(double blur) { m_blur = blur; }
    // The gain of the glow above the threshold.
    double GetIntensity() const { return m_intensity; }
    void SetIntensity(double intensity) { m_intensity = intensity; }
    // 0 to 1.
    double GetOpacity() const { return m_opacity; }
    void SetOpacity(double opacity) { m_opacity = opacity; }
    // The luminance below which nothing glows.
    BYTE GetThreshold() const { return m_threshold; }
    void SetThreshold(BYTE threshold) { m_threshold = threshold; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }

    void Serialize(CArchive& ar) override;
    CDiffuseGlowParams* Clone() const override { return new CDiffuseGlowParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CDiffuseGlowOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Scale(double s) override;
    bool Scale(double, double) override { return false; }
    bool IsIdentity() const override;
    CEffectParams* Mix(double amount) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CDiffuseGlowParams& other) const;
    using CEffectParams::operator==;
    // Both grown by the blur's radius.
    CRect GetAffectedRect(const CRect& input) const override;
    CRect GetRequiredRect(const CRect& output) const override;

private:
    double m_blur { 10.0 };
    double m_intensity { 2.0 };
    double m_opacity { 1.0 };
    BYTE m_threshold { 85 };
    COLORREF m_colour { 0x00FFFFFF };
};

} // namespace QuarnAV::Effects

// Tints a frame: one hue and saturation, with the lightness following each
// pixel's luminance.
#pragma once

#include "effects/colourmaps/LumTableParams.h"

namespace QuarnAV::Effects {

class CColourizeParams : public CLumTableParams
{
public:
    // Schema 10 had no luminance offset.
    static constexpr LONG s_nSchema = 11;

    CColourizeParams() = default;
    CColourizeParams(const CColourizeParams& other) = default;
    CColourizeParams& operator=(const CColourizeParams& other) = default;
    ~CColourizeParams() override = default;

    // Fractions 0 to 1; the offset is added to the luminance (-1 to 1).
    double GetHue() const { return m_hue; }
    void SetHue(double hue) { m_hue = hue; }
    double GetSaturation() const { return m_saturation; }
    void SetSaturation(double saturation) { m_saturation = saturation; }
    double GetLuminanceOffset() const { return m_luminanceOffset; }
    void SetLuminanceOffset(double offset) { m_luminanceOffset = offset; }

    void Serialize(CArchive& ar) override;
    CColourizeParams* Clone() const override { return new CColourizeParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // A tint is never combined with another effect.
    CEffectParams* Merge(const CEffectParams*) const override { return nullptr; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CColourizeParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeLumTable(DWORD* table) const override;

private:
    double m_hue { 0.0 };
    double m_saturation { 0.35 };
    double m_luminanceOffset { 0.0 };
};

} // namespace QuarnAV::Effects

// Brightness and contrast together, in fractions of full scale.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

// Contrast is stored as the factor less one, so the default values leave each table entry as it
// was. The values stay real numbers; rounding to bytes happens when the table is made.
class CBrightnessContrastParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CBrightnessContrastParams() = default;
    // Copies the base part as well, and Clone relies on it.
    CBrightnessContrastParams(const CBrightnessContrastParams& other) = default;
    CBrightnessContrastParams& operator=(const CBrightnessContrastParams& other) = default;
    ~CBrightnessContrastParams() override = default;

    double GetContrast() const { return m_contrast; }
    // The setters take any value; TweenParams limits what it makes, and the table limits its
    // entries to a byte.
    void SetContrast(double contrast) { m_contrast = contrast; }
    double GetBrightness() const { return m_brightness; }
    void SetBrightness(double brightness) { m_brightness = brightness; }
    double GetCentre() const { return m_centre; }
    void SetCentre(double centre) { m_centre = centre; }

    void Serialize(CArchive& ar) override;
    CBrightnessContrastParams* Clone() const override { return new CBrightnessContrastParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Two sets fold into one about the centre 0.25.
    CEffectParams* Merge(const CEffectParams* next) const override;
    bool IsLinear() const override { return true; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CBrightnessContrastParams& other) const;
    using CEffectParams::operator==;

protected:
    // The channel is ignored, so every channel gets the same table.
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    double m_contrast { 0.0 };
    double m_brightness { 0.0 };
    // The level that contrast leaves in place when brightness is 0: 0.25 is 63.75 on the byte
    // scale.
    double m_centre { 0.25 };
};

} // namespace QuarnAV::Effects

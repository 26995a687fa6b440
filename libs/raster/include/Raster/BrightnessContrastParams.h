// CBrightnessContrastParams (filter type 4): brightness and contrast, each
// -100..100, 0 leaving the picture as it is. Colour channels go through one
// table: v' = (v - 128) x k + 128 + brightness x 255 / 100, where k is
// (100 + contrast) / 100 below 0 and 100 / (100 - contrast) above (a
// contrast of 100 thresholds at mid-grey); alpha stays.
#pragma once

#include "FilterParams.h"

class CBrightnessContrastParams : public CFilterParams
{
    DECLARE_SERIAL(CBrightnessContrastParams)
public:
    CBrightnessContrastParams() = default;
    CBrightnessContrastParams(int brightness, int contrast);

    int GetType() const override { return TypeBrightnessContrast; }
    CBrightnessContrastParams* Clone() const override { return new CBrightnessContrastParams(*this); }
    CEffectFilter* CreateFilter() const override;
    bool CanApplyAtDrawTime() const override { return true; }
    bool IsEqual(const CFilterParams& other) const override;
    void Serialize(CArchive& ar) override;

    int GetBrightness() const { return m_brightness; }
    int GetContrast() const { return m_contrast; }
    // Values are kept within -100..100.
    void SetBrightness(int brightness);
    void SetContrast(int contrast);
    // The table every colour channel goes through.
    void MakeTable(unsigned char table[256]) const;

private:
    int m_brightness { 0 };
    int m_contrast { 0 };
};

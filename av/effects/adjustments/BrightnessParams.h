// Adds a number of table steps to every colour byte.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

class CBrightnessParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CBrightnessParams() = default;
    // The brightness only; the video part starts afresh.
    CBrightnessParams(const CBrightnessParams& other) : CColourTableParams(), m_brightness(other.m_brightness) {}
    CBrightnessParams& operator=(const CBrightnessParams& other);
    ~CBrightnessParams() override = default;

    SHORT GetBrightness() const { return m_brightness; }
    void SetBrightness(SHORT brightness) { m_brightness = brightness; }

    void Serialize(CArchive& ar) override;
    CBrightnessParams* Clone() const override { return new CBrightnessParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Two brightness sets add up (a 16-bit sum, not limited).
    CEffectParams* Merge(const CEffectParams* next) const override;
    bool IsLinear() const override { return true; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CBrightnessParams& other) const { return m_brightness == other.m_brightness; }
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    SHORT m_brightness { 0 };
};

} // namespace QuarnAV::Effects

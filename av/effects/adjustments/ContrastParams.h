// Steepens or flattens every colour byte about a centre value.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

class CContrastParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CContrastParams() = default;
    // The fields only; the video part starts afresh.
    CContrastParams(const CContrastParams& other)
        : CColourTableParams(), m_contrast(other.m_contrast), m_centre(other.m_centre)
    {
    }
    CContrastParams& operator=(const CContrastParams& other);
    ~CContrastParams() override = default;

    // The slope less one: 0 changes nothing, -1 flattens to the centre.
    double GetContrast() const { return m_contrast; }
    void SetContrast(double contrast) { m_contrast = contrast; }
    // A table value 0 to 255.
    BYTE GetCentre() const { return m_centre; }
    void SetCentre(BYTE centre) { m_centre = centre; }

    void Serialize(CArchive& ar) override;
    CContrastParams* Clone() const override { return new CContrastParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Two contrasts about the same centre multiply their slopes.
    CEffectParams* Merge(const CEffectParams* next) const override;
    bool IsLinear() const override { return true; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CContrastParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    double m_contrast { 0.0 };
    BYTE m_centre { 64 };
};

} // namespace QuarnAV::Effects

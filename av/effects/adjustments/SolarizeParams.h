// Inverts the colour bytes from a threshold up, by an opacity.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

// Only the two fractions are kept here; the byte table is worked out from them in MakeColourTable.
class CSolarizeParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CSolarizeParams() = default;
    // Copies the base part too, where CInvertParams starts it afresh.
    CSolarizeParams(const CSolarizeParams& other) = default;
    CSolarizeParams& operator=(const CSolarizeParams& other) = default;
    ~CSolarizeParams() override = default;

    // A fraction 0 to 1 of the byte range.
    double GetThreshold() const { return m_threshold; }
    // Stored unchecked, as the table code limits what it derives: 1.5 acts like 1.0 and inverts
    // nothing.
    void SetThreshold(double threshold) { m_threshold = threshold; }
    double GetOpacity() const { return m_opacity; }
    // Keep this within 0 to 1, because the inverted entry is cast to a byte without being limited
    // first.
    void SetOpacity(double opacity) { m_opacity = opacity; }

    void Serialize(CArchive& ar) override;
    CSolarizeParams* Clone() const override { return new CSolarizeParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CSolarizeParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    // By default the upper half is fully inverted, so 200 becomes 55.
    double m_threshold { 0.5 };
    double m_opacity { 1.0 };
};

} // namespace QuarnAV::Effects

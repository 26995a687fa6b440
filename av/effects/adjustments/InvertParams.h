// Turns every colour byte towards its opposite, by an opacity.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

class CInvertParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CInvertParams() = default;
    // The opacity only; the video part starts afresh.
    CInvertParams(const CInvertParams& other) : CColourTableParams(), m_opacity(other.m_opacity) {}
    CInvertParams& operator=(const CInvertParams& other);
    ~CInvertParams() override = default;

    double GetOpacity() const { return m_opacity; }
    void SetOpacity(double opacity) { m_opacity = opacity; }

    void Serialize(CArchive& ar) override;
    CInvertParams* Clone() const override { return new CInvertParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Two inversions: o1 + o2 - 2 o1 o2, exactly the two tables in turn.
    CEffectParams* Merge(const CEffectParams* next) const override;
    // An inversion at t of this opacity.
    CEffectParams* Mix(double t) const override;
    bool IsLinear() const override { return true; }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CInvertParams& other) const;
    using CEffectParams::operator==;

    // ((255 - 2i) opacity + i) rounded, kept to its low byte.
    static BYTE InvertEntry(LONG i, double opacity);

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    double m_opacity { 1.0 };
};

} // namespace QuarnAV::Effects

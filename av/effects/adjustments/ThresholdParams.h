// Black at and below a luminance threshold, white above it.
#pragma once

#include "effects/colourmaps/LumTableParams.h"

namespace QuarnAV::Effects {

class CThresholdParams : public CLumTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CThresholdParams() = default;
    CThresholdParams(const CThresholdParams& other) = default;
    CThresholdParams& operator=(const CThresholdParams& other) = default;
    ~CThresholdParams() override = default;

    // A fraction 0 to 1 of the luminance range.
    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double threshold) { m_threshold = threshold; }

    void Serialize(CArchive& ar) override;
    CThresholdParams* Clone() const override { return new CThresholdParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Two thresholds in turn: the first unless the second makes everything black.
    CEffectParams* Merge(const CEffectParams* next) const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CThresholdParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeLumTable(DWORD* table) const override;

private:
    double m_threshold { 0.5 };
};

} // namespace QuarnAV::Effects

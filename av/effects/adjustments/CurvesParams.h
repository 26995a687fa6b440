// A tone curve per colour byte, then a master curve over all three.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

#include <Kernel/Spline.h>

namespace QuarnAV::Effects {

class CCurvesParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // Curves 0 to 2 belong to the colour bytes; the master one applies after them.
    enum Channel : int { Channel_0 = 0, Channel_1 = 1, Channel_2 = 2, Channel_Master = 3 };

    // Every curve the straight line from (0, 0) to (1, 1).
    CCurvesParams();
    CCurvesParams(const CCurvesParams& other) = default;
    CCurvesParams& operator=(const CCurvesParams& other) = default;
    ~CCurvesParams() override = default;

    const Kernel::CSpline& GetSpline(Channel channel) const { return m_curves[channel]; }
    void SetSpline(const Kernel::CSpline& spline, Channel channel) { m_curves[channel] = spline; }

    void Serialize(CArchive& ar) override;
    CCurvesParams* Clone() const override { return new CCurvesParams(*this); }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CCurvesParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    Kernel::CSpline m_curves[4];
};

} // namespace QuarnAV::Effects

// B slides in over A from outside the frame in the direction of the angle
// (radians, y downwards): pi from the left, 0 from the right, pi/2 from below.
#pragma once

#include "effects/transitions/MoveParams.h"

#include <numbers>

namespace QuarnAV::Compositors {

class CSlideParams : public CMoveParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CSlideParams() = default;
    CSlideParams(const CSlideParams&) = default;
    CSlideParams& operator=(const CSlideParams&) = default;
    ~CSlideParams() override = default;

    void Serialize(CArchive& ar) override;
    CSlideParams* Clone() const override { return new CSlideParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    Q2DDblSize GetOffsetA() const override { return { 0, 0 }; }
    Q2DDblSize GetOffsetB() const override;

    void SetAngle(double angle) { m_angle = angle; }
    double GetAngle() const { return m_angle; }

private:
    double m_angle { std::numbers::pi };
};

} // namespace QuarnAV::Compositors

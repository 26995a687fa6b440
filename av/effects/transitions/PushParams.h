// Both pictures move together: B pushes A out of the frame. Direction 0 up
// (B from the bottom), 1 down, 2 left (B from the right), 3 right.
#pragma once

#include "effects/transitions/MoveParams.h"

namespace QuarnAV::Compositors {

class CPushParams : public CMoveParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CPushParams() = default;
    CPushParams(const CPushParams&) = default;
    CPushParams& operator=(const CPushParams&) = default;
    ~CPushParams() override = default;

    void Serialize(CArchive& ar) override;
    CPushParams* Clone() const override { return new CPushParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    Q2DDblSize GetOffsetA() const override;
    Q2DDblSize GetOffsetB() const override;

    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    LONG m_direction { 3 };
};

} // namespace QuarnAV::Compositors

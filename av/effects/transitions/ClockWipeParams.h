// A sector swept by a clock hand turning about the frame centre from straight up:
// anticlockwise on the screen, or clockwise when set. Its polygon is in 1/750 pixel.
#pragma once

#include "effects/CompositorParams.h"

class Q2DPolyPolygon;
class Q2DLtGeneral;

namespace QuarnAV::Compositors {

class CClockWipeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CClockWipeParams() = default;
    // A copy starts its compositor state afresh and takes only the wipe's own fields.
    CClockWipeParams(const CClockWipeParams& other)
        : CCompositorParams(), m_clockwise(other.m_clockwise), m_feather(other.m_feather)
    {
    }
    CClockWipeParams& operator=(const CClockWipeParams&) = default;
    ~CClockWipeParams() override = default;

    void Serialize(CArchive& ar) override;
    CClockWipeParams* Clone() const override { return new CClockWipeParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool Scale(double factor) override;
    bool Scale(double sx, double sy) override;
    void GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const;

    void SetClockwise(bool clockwise) { m_clockwise = clockwise; }
    bool IsClockwise() const { return m_clockwise; }
    void SetFeather(double feather) { m_feather = feather; }
    double GetFeather() const { return m_feather; }

private:
    bool m_clockwise { false };
    double m_feather { 0 };
};

} // namespace QuarnAV::Compositors

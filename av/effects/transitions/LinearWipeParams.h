// The part of the frame a straight edge has passed as it moves across the frame
// at an angle. Its polygon is in 1/750 pixel.
#pragma once

#include "effects/CompositorParams.h"

class Q2DPolyPolygon;
class Q2DLtGeneral;

namespace QuarnAV::Compositors {

class CLinearWipeParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CLinearWipeParams() = default;
    CLinearWipeParams(const CLinearWipeParams&) = default;
    CLinearWipeParams& operator=(const CLinearWipeParams&) = default;
    ~CLinearWipeParams() override = default;

    void Serialize(CArchive& ar) override;
    CLinearWipeParams* Clone() const override { return new CLinearWipeParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    bool Scale(double factor) override;
    bool Scale(double sx, double sy) override;
    void GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const;

    // Radians: 0 moves the edge down the frame, pi/2 to the right.
    void SetAngle(double angle) { m_angle = angle; }
    double GetAngle() const { return m_angle; }
    void SetFeather(double feather) { m_feather = feather; }
    double GetFeather() const { return m_feather; }

private:
    double m_angle { 0 };
    double m_feather { 0 };
};

} // namespace QuarnAV::Compositors

// B opens in parallel slits across the frame's diagonal, each widening about
// its centre line until the slits touch. Counts may be fractional.
#pragma once

#include "effects/CompositorParams.h"

class Q2DPolyPolygon;
class Q2DLtGeneral;

namespace QuarnAV::Compositors {

class CBlindsParams : public CCompositorParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CBlindsParams() = default;
    CBlindsParams(const CBlindsParams&) = default;
    CBlindsParams& operator=(const CBlindsParams&) = default;
    ~CBlindsParams() override = default;

    void Serialize(CArchive& ar) override;
    CBlindsParams* Clone() const override { return new CBlindsParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool operator==(const CCompositorParams& other) const override;
    using CCompositorParams::operator==;
    // The feather follows a uniform scale; any other scale only a set without one.
    bool Scale(double factor) override;
    bool Scale(double sx, double sy) override;

    // The shape at the current progress, in 1/750 pixel, and the transform that
    // takes it to logical pixels.
    void GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const;

    void SetAngle(double angle) { m_angle = angle; }
    double GetAngle() const { return m_angle; }
    void SetFeather(double feather) { m_feather = feather; }
    double GetFeather() const { return m_feather; }
    void SetBlindCount(double count) { m_count = count; }
    double GetBlindCount() const { return m_count; }

private:
    double m_angle { 0 };
    double m_feather { 0 };
    double m_count { 1 };
};

} // namespace QuarnAV::Compositors

// One picture stays as a flat background while the other flies in from the
// distance (Direction other than 1: B over A, fading in over the first quarter)
// or away into it (Direction 1: A off B, fading out over the last quarter),
// tumbling about the three axes. PositionZ × 100 is how far away the flying card
// is at the far end; PositionX and PositionY move that far point across the frame;
// the rotations are whole turns made on the way.
#pragma once

#include "effects/transitions/3DRectParams.h"

namespace QuarnAV::Compositors {

class CFlyInOutParams : public C3DRectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CFlyInOutParams() = default;
    CFlyInOutParams(const CFlyInOutParams&) = default;
    CFlyInOutParams& operator=(const CFlyInOutParams&) = default;
    ~CFlyInOutParams() override = default;

    void Serialize(CArchive& ar) override;
    CFlyInOutParams* Clone() const override { return new CFlyInOutParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    bool operator==(const CCompositorParams& other) const override;
    using C3DRectParams::operator==;
    void GetFragments(C3DRectFragmentList& fragments, double& distance, Quarn3D::Vector& light) const override;

    void SetPositionX(double x) { m_positionX = x; }
    double GetPositionX() const { return m_positionX; }
    void SetPositionY(double y) { m_positionY = y; }
    double GetPositionY() const { return m_positionY; }
    void SetPositionZ(double z) { m_positionZ = z; }
    double GetPositionZ() const { return m_positionZ; }
    void SetRotationsX(double turns) { m_rotationsX = turns; }
    double GetRotationsX() const { return m_rotationsX; }
    void SetRotationsY(double turns) { m_rotationsY = turns; }
    double GetRotationsY() const { return m_rotationsY; }
    void SetRotationsZ(double turns) { m_rotationsZ = turns; }
    double GetRotationsZ() const { return m_rotationsZ; }
    void SetDirection(LONG direction) { m_direction = direction; }
    LONG GetDirection() const { return m_direction; }

private:
    double m_positionX { 0 };
    double m_positionY { 0 };
    double m_positionZ { 0.2 };
    double m_rotationsX { 2.0 };
    double m_rotationsY { -2.0 };
    double m_rotationsZ { 0 };
    LONG m_direction { 0 };
};

} // namespace QuarnAV::Compositors

// How a clip's picture moves: a position, a centre of rotation, a rotation, a
// general transform S (scale and shear) and a planar transform P (perspective).
// Position and centre are in frame units: x in square-pixel widths, y in heights.
#pragma once

#include "records/Params.h"

#include <Q2DDblPoint.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>

namespace QuarnAV {

class CMotionParams : public CParams
{
public:
    CMotionParams();
    CMotionParams(const CMotionParams& other);
    CMotionParams& operator=(const CMotionParams& other);

    CMotionParams* Clone() const override { return new CMotionParams(*this); }
    // Positions, centre, angle, S's off-diagonal terms and P's last row mixed
    // linearly; S's diagonal through reciprocals below 1, so that zooms mix evenly.
    CParams* TweenParams(double t, const CParams* other) const override;
    // Motion applies no operation of its own: the render side applies it.
    CParamsTarget* CreateTarget() const override { return nullptr; }
    // Within 1e-6 in every field that moves the picture.
    bool operator==(const CParams& other) const override;
    bool operator==(const CMotionParams& other) const { return *this == static_cast<const CParams&>(other); }
    bool operator!=(const CMotionParams& other) const { return !(*this == other); }

    // Schema 13: the set part, centre, position, rotation, S, P, each in its own
    // form. Older schemas are read with their older fields dropped.
    void Serialize(CArchive& ar) override;

    double GetPosX() const { return m_position.GetX(); }
    void SetPosX(double x) { m_position.SetX(x); }
    double GetPosY() const { return m_position.GetY(); }
    void SetPosY(double y) { m_position.SetY(y); }
    double GetCentreX() const { return m_centre.GetX(); }
    void SetCentreX(double x) { m_centre.SetX(x); }
    double GetCentreY() const { return m_centre.GetY(); }
    void SetCentreY(double y) { m_centre.SetY(y); }
    // Radians.
    double GetRotation() const { return m_rotation.GetAngle(); }
    void SetRotation(double radians) { m_rotation.SetFromRadians(radians); }
    const Q2DLtGeneral& GetS() const { return m_s; }
    void SetS(const Q2DLtGeneral& s) { m_s = static_cast<const Q2DLtBase&>(s); }
    const Q2DLtPlanar& GetP() const { return m_p; }
    // Only the other's matrix is taken.
    void SetP(const Q2DLtPlanar& p) { m_p.SetMatrix(p.Matrix()); }

    // The whole motion for a picture format: about the centre S, the rotation,
    // the move to the position, then P, and back from the centre.
    void GetComposed(Q2DLtPlanar& out, const CDIBFormat& format) const;
    // The inverse of GetComposed about a centre given in pixels: S, rotation,
    // position and P that compose to m. The angle is brought to the whole-turn
    // equivalent nearest reference (1e10 or more leaves it as found).
    void SetComposed(const Q2DLtPlanar& m, const Q2DDblPoint& centre, const CDIBFormat& format, double reference);

    // A zoom factor as a fraction n / d that mixes evenly: through its reciprocal
    // below 1, 0 for values within 1e-6 of 0.
    static void Rationalize(double x, double& n, double& d);

protected:
    ~CMotionParams() override;

private:
    Q2DLtTranslate m_position;
    Q2DLtTranslate m_centre;
    Q2DLtRotate m_rotation;
    Q2DLtGeneral m_s;
    Q2DLtPlanar m_p;
};

} // namespace QuarnAV

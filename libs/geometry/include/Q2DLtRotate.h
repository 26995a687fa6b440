// Q2DLtRotate: a rotation about the origin.
//
// A positive angle turns anticlockwise on the page. Document y grows
// downward, so a quarter turn takes (1000, 0) to (0, -1000): the point at 3
// o'clock goes to 12 o'clock, as the arcs of Q2DCurve::AppendEllipse count
// their angles. The angle is stored in radians; angles given in hundredths of
// a degree keep exact quarter turns.
#pragma once
#include "Q2DLtBase.h"

class Q2DLtRotate : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtRotate)
public:
    // Units of the double constructor.
    enum AngleType { Radians = 0, Degrees = 1, Hundredths = 2 };

    Q2DLtRotate() = default;
    // Hundredths of a degree (callers hold them as unsigned 16-bit values;
    // any integer is taken modulo a whole turn).
    explicit Q2DLtRotate(int hundredths) { SetFromHundredths(hundredths); }
    explicit Q2DLtRotate(unsigned hundredths) { SetFromHundredths(static_cast<double>(hundredths)); }
    Q2DLtRotate(double angle, int type);
    Q2DLtRotate(const Q2DLtRotate &o) : Q2DLtBase(o), m_angle(o.m_angle), m_sin(o.m_sin), m_cos(o.m_cos) {}
    Q2DLtRotate &operator=(const Q2DLtRotate &o)
    {
        m_angle = o.m_angle; m_sin = o.m_sin; m_cos = o.m_cos;
        return *this;
    }

    void SetFromRadians(double radians);
    void SetFromHundredths(double hundredths);
    // The stored angle, radians.
    double GetAngle() const { return m_angle; }
    double GetSin() const { return m_sin; }
    double GetCos() const { return m_cos; }

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    void Serialize(CArchive &ar) override;

private:
    double m_angle { 0 };
    double m_sin { 0 };
    double m_cos { 1 };
};

// Q2DLtScale: scaling about the origin by two factors.
#pragma once
#include "Q2DLtBase.h"

class Q2DLtScale : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtScale)
public:
    Q2DLtScale() = default;
    explicit Q2DLtScale(double s) : m_sx(s), m_sy(s) {}
    Q2DLtScale(double sx, double sy) : m_sx(sx), m_sy(sy) {}
    Q2DLtScale(const Q2DLtScale &o) : Q2DLtBase(o), m_sx(o.m_sx), m_sy(o.m_sy) {}
    Q2DLtScale &operator=(const Q2DLtScale &o) { m_sx = o.m_sx; m_sy = o.m_sy; return *this; }

    double GetScaleX() const { return m_sx; }
    double GetScaleY() const { return m_sy; }
    void SetScale(double sx, double sy) { m_sx = sx; m_sy = sy; }
    // The factor that scales areas alike: the geometric mean sqrt(|sx * sy|).
    // Used where one number must stand for the whole scale (line widths, blurs).
    double GetMeanScale() const;

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    void Serialize(CArchive &ar) override;

private:
    double m_sx { 1 };
    double m_sy { 1 };
};

// Q2DLtTranslate: a move by (x, y) document units.
#pragma once
#include "Q2DLtBase.h"

// Keeps two offsets as doubles and feeds them to the inherited mapping through GetMatrix, so a
// move shifts points but leaves a size, which takes only the linear part, unchanged.
class Q2DLtTranslate : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtTranslate)
public:
    Q2DLtTranslate() = default;
    Q2DLtTranslate(double dx, double dy) : m_dx(dx), m_dy(dy) {}
    // Explicit, so that a bare SIZE added to a Q2DLtGeneral does not silently convert into a move.
    explicit Q2DLtTranslate(const SIZE &s) : m_dx(s.cx), m_dy(s.cy) {}
    explicit Q2DLtTranslate(const POINT &p) : m_dx(p.x), m_dy(p.y) {}
    Q2DLtTranslate(const Q2DLtTranslate &o) : Q2DLtBase(o), m_dx(o.m_dx), m_dy(o.m_dy) {}
    Q2DLtTranslate &operator=(const Q2DLtTranslate &o) { m_dx = o.m_dx; m_dy = o.m_dy; return *this; }

    double GetX() const { return m_dx; }
    double GetY() const { return m_dy; }
    void SetX(double dx) { m_dx = dx; }
    void SetY(double dy) { m_dy = dy; }
    void Set(double dx, double dy) { m_dx = dx; m_dy = dy; }

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    void Serialize(CArchive &ar) override;

private:
    // Zero offsets make a default-constructed move the identity.
    double m_dx { 0 };
    double m_dy { 0 };
};

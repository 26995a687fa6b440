// Q2DLtShearX and Q2DLtShearY: shears along one axis about the origin.
//
// Q2DLtShearX(k) moves each point along x by k times its y
// (x' = x + k y, y' = y); Q2DLtShearY(k) moves it along y by k times its x
// (x' = x, y' = k x + y). The inverse of a shear by k is the shear by -k.
#pragma once
#include "Q2DLtBase.h"

class Q2DLtShearX : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtShearX)
public:
    Q2DLtShearX() = default;
    explicit Q2DLtShearX(double k) : m_k(k) {}
    Q2DLtShearX(const Q2DLtShearX &o) : Q2DLtBase(o), m_k(o.m_k) {}
    Q2DLtShearX &operator=(const Q2DLtShearX &o) { m_k = o.m_k; return *this; }

    double GetFactor() const { return m_k; }
    void SetFactor(double k) { m_k = k; }

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    void Serialize(CArchive &ar) override;

private:
    double m_k { 0 };
};

class Q2DLtShearY : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtShearY)
public:
    Q2DLtShearY() = default;
    explicit Q2DLtShearY(double k) : m_k(k) {}
    Q2DLtShearY(const Q2DLtShearY &o) : Q2DLtBase(o), m_k(o.m_k) {}
    Q2DLtShearY &operator=(const Q2DLtShearY &o) { m_k = o.m_k; return *this; }

    double GetFactor() const { return m_k; }
    void SetFactor(double k) { m_k = k; }

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    void Serialize(CArchive &ar) override;

private:
    double m_k { 0 };
};

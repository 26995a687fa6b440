// Q2DLtPlanar: a planar (projective) transform, a full 3 x 3 matrix with a
// perspective row; identity when default-constructed, serialisable as an MFC
// object ("Q2DLtPlanar"). Composition reads left to right as for
// Q2DLtGeneral: t += u applies t first, u second.
#pragma once
#include "Q2DLtBase.h"
#include "Q2DMatrix3x3.h"

class Q2DLtPlanar : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtPlanar)
public:
    Q2DLtPlanar() = default;
    explicit Q2DLtPlanar(const Q2DMatrix3x3 &m) : m_m(m) {}
    Q2DLtPlanar(const Q2DLtBase &t) { t.GetMatrix(m_m); }
    Q2DLtPlanar(const Q2DLtPlanar &o) : Q2DLtBase(o), m_m(o.m_m) {}
    Q2DLtPlanar &operator=(const Q2DLtPlanar &o) { m_m = o.m_m; return *this; }
    Q2DLtPlanar &operator=(const Q2DLtBase &t) { t.GetMatrix(m_m); return *this; }

    const Q2DMatrix3x3 &Matrix() const { return m_m; }
    void SetMatrix(const Q2DMatrix3x3 &m) { m_m = m; }
    void SetToIdentity() { m_m.SetIdentity(); }

    Q2DLtPlanar &operator+=(const Q2DLtBase &t);

    BOOL HasInverse() const { return m_m.HasInverse(); }
    // The inverse; the identity when there is none.
    Q2DLtPlanar GetInverse() const;
    BOOL Invert() { return m_m.Invert(); }
    // Scales the matrix so that M33 is 1 (the same mapping).
    void Normalize() { m_m.Normalize(); }
    // Neither perspective nor rotation or shear.
    BOOL IsScaleOrTranslate() const;
    // Becomes the planar transform taking each vertex of from onto the same
    // vertex of to; FALSE (this unchanged) when either quad has three vertices
    // on one line, so that no such transform exists.
    BOOL InferTransform(const Q2DDblQuad &from, const Q2DDblQuad &to);

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override { m = m_m; }
    BOOL IsAffine() const override { return m_m.IsAffine(); }
    // Own schema first, then the nine values row by row as doubles.
    void Serialize(CArchive &ar) override;

private:
    Q2DMatrix3x3 m_m;
};

// Q2DLtGeneral: a general affine transform (a 3 x 3 matrix whose third row
// is 0 0 1), identity when default-constructed, serialisable as an MFC object
// ("Q2DLtGeneral").
//
// Composition reads left to right: t += u makes t the transform that applies
// t first and u second. The six values in the order M11, M12, M13, M21, M22,
// M23 (XX, XY, XOffset, YX, YY, YOffset) give x' = M11 x + M12 y + M13 and
// y' = M21 x + M22 y + M23.
#pragma once
#include "Q2DLtBase.h"

class Q2DLtGeneral : public Q2DLtBase {
    DECLARE_SERIAL(Q2DLtGeneral)
public:
    Q2DLtGeneral() = default;
    Q2DLtGeneral(double m11, double m12, double m13, double m21, double m22, double m23)
        : m_11(m11), m_12(m12), m_13(m13), m_21(m21), m_22(m22), m_23(m23) {}
    // The axis-aligned scale and translation that maps rectangle b onto
    // rectangle a (destination first). Edges given swapped make a mirror; a
    // side of b with no length scales that axis by 1.
    Q2DLtGeneral(const RECT &a, const RECT &b) { Set(a, b); }
    Q2DLtGeneral(const Q2DDblRect &a, const Q2DDblRect &b) { Set(a, b); }
    // Any transform's affine part (a perspective part is dropped).
    Q2DLtGeneral(const Q2DLtBase &t) { Set(t); }
    // t about a point: move the point to the origin, t, move it back.
    Q2DLtGeneral(const POINT &about, const Q2DLtBase &t);
    Q2DLtGeneral(const Q2DLtGeneral &o) : Q2DLtBase(o) { CopyFrom(o); }
    Q2DLtGeneral &operator=(const Q2DLtGeneral &o) { CopyFrom(o); return *this; }
    Q2DLtGeneral &operator=(const Q2DLtBase &t) { Set(t); return *this; }

    void Set(const RECT &a, const RECT &b);
    void Set(const Q2DDblRect &a, const Q2DDblRect &b);
    void Set(double m11, double m12, double m13, double m21, double m22, double m23);
    void Set(const Q2DLtBase &t);
    void SetToIdentity() { Set(1, 0, 0, 0, 1, 0); }

    double GetM11() const { return m_11; }
    double GetM12() const { return m_12; }
    double GetM13() const { return m_13; }
    double GetM21() const { return m_21; }
    double GetM22() const { return m_22; }
    double GetM23() const { return m_23; }
    void SetM11(double v) { m_11 = v; }
    void SetM12(double v) { m_12 = v; }
    void SetM13(double v) { m_13 = v; }
    void SetM21(double v) { m_21 = v; }
    void SetM22(double v) { m_22 = v; }
    void SetM23(double v) { m_23 = v; }

    // This transform first, then the argument.
    Q2DLtGeneral &operator+=(const Q2DLtGeneral &t);
    Q2DLtGeneral &operator+=(const Q2DLtScale &t);
    Q2DLtGeneral &operator+=(const Q2DLtTranslate &t);
    Q2DLtGeneral &operator+=(const Q2DLtRotate &t);
    // Any other transform by its affine part.
    Q2DLtGeneral &operator+=(const Q2DLtBase &t);

    // Whether the linear part is invertible (its determinant is not
    // negligible against the size of its coefficients).
    BOOL HasInverse() const;
    // The inverse; the identity when there is none.
    Q2DLtGeneral GetInverse() const;
    BOOL Invert();

    // Something other than scaling and translation: a rotation, shear or a
    // swap of the axes.
    BOOL IsRotateOrShear() const;
    BOOL IsScaleOrTranslate() const { return !IsRotateOrShear(); }
    double GetDeterminant() const { return m_11 * m_22 - m_12 * m_21; }
    // As Q2DLtBase::IsIdentity (the third row is always 0 0 1), read from
    // the six values without building the matrix.
    BOOL IsIdentity() const
    {
        return m_11 == 1 && m_12 == 0 && m_13 == 0 && m_21 == 0 && m_22 == 1 && m_23 == 0;
    }

    // The scale part: for a scale-and-translate transform its own factors
    // (signs kept); otherwise the lengths of the images of the unit x and y
    // vectors, so that S followed by the rest keeps the rest free of scaling.
    Q2DLtScale GetScale() const;

    // Polar decomposition: this = stretch, then rotation, then translation,
    // with stretch symmetric (a mirror stays in it). Always possible.
    void PolarDecompose(Q2DLtGeneral &stretch, Q2DLtRotate &rotation, Q2DLtTranslate &translation) const;
    // The four-part form: this = remainder, then scale, then rotation, then
    // translation, with remainder a pure rotation and the scale along the
    // axes (a mirror shows as a negative factor).
    void PolarDecompose(Q2DLtGeneral &remainder, Q2DLtScale &scale, Q2DLtRotate &rotation,
                        Q2DLtTranslate &translation) const;

    using Q2DLtBase::GetMatrix;
    void GetMatrix(Q2DMatrix3x3 &m) const override;
    // As Q2DLtBase::ApplyToMaxRect, the corners mapped from the six values
    // with the same arithmetic, without building the matrix.
    using Q2DLtBase::ApplyToMaxRect;
    void ApplyToMaxRect(CRect &rect) const;
    // Own schema first, then the six values as doubles.
    void Serialize(CArchive &ar) override;

private:
    void CopyFrom(const Q2DLtGeneral &o)
    {
        m_11 = o.m_11; m_12 = o.m_12; m_13 = o.m_13;
        m_21 = o.m_21; m_22 = o.m_22; m_23 = o.m_23;
    }
    // This followed by the affine map (a b c / d e f).
    void Then(double a, double b, double c, double d, double e, double f);

    double m_11 { 1 }, m_12 { 0 }, m_13 { 0 };
    double m_21 { 0 }, m_22 { 1 }, m_23 { 0 };
};

// a followed by b.
Q2DLtGeneral operator+(const Q2DLtGeneral &a, const Q2DLtBase &b);

#include "Q2DLtGeneral.h"
#include "Q2DDblRect.h"
#include "Q2DInternal.h"
#include "Q2DLtRotate.h"
#include "Q2DLtScale.h"
#include "Q2DLtTranslate.h"

IMPLEMENT_SERIAL(Q2DLtGeneral, Q2DLtBase, 1)

namespace {

// Factor and offset that take the span [b0, b1] onto [a0, a1]; a span of no
// length keeps its scale.
void MapSpan(double a0, double a1, double b0, double b1, double &scale, double &offset)
{
    const double db = b1 - b0;
    scale = db != 0 ? (a1 - a0) / db : 1.0;
    offset = a0 - b0 * scale;
}

}  // namespace

Q2DLtGeneral::Q2DLtGeneral(const POINT &about, const Q2DLtBase &t)
{
    m_13 = -static_cast<double>(about.x);
    m_23 = -static_cast<double>(about.y);
    *this += t;
    m_13 += about.x;
    m_23 += about.y;
}

void Q2DLtGeneral::Set(const RECT &a, const RECT &b)
{
    Set(Q2DDblRect(a), Q2DDblRect(b));
}

void Q2DLtGeneral::Set(const Q2DDblRect &a, const Q2DDblRect &b)
{
    double sx, tx, sy, ty;
    MapSpan(a.left, a.right, b.left, b.right, sx, tx);
    MapSpan(a.top, a.bottom, b.top, b.bottom, sy, ty);
    Set(sx, 0, tx, 0, sy, ty);
}

void Q2DLtGeneral::Set(double m11, double m12, double m13, double m21, double m22, double m23)
{
    m_11 = m11; m_12 = m12; m_13 = m13;
    m_21 = m21; m_22 = m22; m_23 = m23;
}

void Q2DLtGeneral::Set(const Q2DLtBase &t)
{
    if (this == &t) return;
    Q2DMatrix3x3 m;
    t.GetMatrix(m);
    // The affine part of a perspective matrix is read with M33 scaled to 1.
    const double w = m.m[2][2] != 0 ? m.m[2][2] : 1.0;
    Set(m.m[0][0] / w, m.m[0][1] / w, m.m[0][2] / w, m.m[1][0] / w, m.m[1][1] / w, m.m[1][2] / w);
}

void Q2DLtGeneral::Then(double a, double b, double c, double d, double e, double f)
{
    const double n11 = a * m_11 + b * m_21, n12 = a * m_12 + b * m_22, n13 = a * m_13 + b * m_23 + c;
    const double n21 = d * m_11 + e * m_21, n22 = d * m_12 + e * m_22, n23 = d * m_13 + e * m_23 + f;
    // Adding +0 turns a negative zero positive: a transform followed by its
    // exact inverse then stores the same bytes as the transform it started from.
    Set(n11 + 0.0, n12 + 0.0, n13 + 0.0, n21 + 0.0, n22 + 0.0, n23 + 0.0);
}

Q2DLtGeneral &Q2DLtGeneral::operator+=(const Q2DLtGeneral &t)
{
    Then(t.m_11, t.m_12, t.m_13, t.m_21, t.m_22, t.m_23);
    return *this;
}

Q2DLtGeneral &Q2DLtGeneral::operator+=(const Q2DLtScale &t)
{
    const double sx = t.GetScaleX(), sy = t.GetScaleY();
    m_11 *= sx; m_12 *= sx; m_13 *= sx;
    m_21 *= sy; m_22 *= sy; m_23 *= sy;
    return *this;
}

Q2DLtGeneral &Q2DLtGeneral::operator+=(const Q2DLtTranslate &t)
{
    m_13 += t.GetX();
    m_23 += t.GetY();
    return *this;
}

Q2DLtGeneral &Q2DLtGeneral::operator+=(const Q2DLtRotate &t)
{
    const double c = t.GetCos(), s = t.GetSin();
    Then(c, s, 0, -s, c, 0);
    return *this;
}

Q2DLtGeneral &Q2DLtGeneral::operator+=(const Q2DLtBase &t)
{
    const Q2DLtGeneral affine(t);
    return *this += affine;
}

Q2DLtGeneral operator+(const Q2DLtGeneral &a, const Q2DLtBase &b)
{
    Q2DLtGeneral r(a);
    r += b;
    return r;
}

BOOL Q2DLtGeneral::HasInverse() const
{
    Q2DMatrix3x3 m;
    GetMatrix(m);
    return m.HasInverse();
}

BOOL Q2DLtGeneral::Invert()
{
    if (!HasInverse()) return FALSE;
    const double inv = 1 / GetDeterminant();
    const double i11 = m_22 * inv, i12 = -m_12 * inv, i21 = -m_21 * inv, i22 = m_11 * inv;
    const double i13 = -(i11 * m_13 + i12 * m_23), i23 = -(i21 * m_13 + i22 * m_23);
    Set(i11, i12, i13, i21, i22, i23);
    return TRUE;
}

Q2DLtGeneral Q2DLtGeneral::GetInverse() const
{
    Q2DLtGeneral r(*this);
    if (!r.Invert()) r.SetToIdentity();
    return r;
}

BOOL Q2DLtGeneral::IsRotateOrShear() const
{
    const double off = std::fabs(m_12) + std::fabs(m_21);
    return off > 1e-12 * (std::fabs(m_11) + std::fabs(m_22)) ? TRUE : FALSE;
}

Q2DLtScale Q2DLtGeneral::GetScale() const
{
    if (!IsRotateOrShear()) return Q2DLtScale(m_11, m_22);
    return Q2DLtScale(std::hypot(m_11, m_21), std::hypot(m_12, m_22));
}

void Q2DLtGeneral::PolarDecompose(Q2DLtGeneral &stretch, Q2DLtRotate &rotation, Q2DLtTranslate &translation) const
{
    // The rotation that leaves a symmetric remainder: R(-theta) L is symmetric.
    const double theta = std::atan2(m_12 - m_21, m_11 + m_22);
    rotation.SetFromRadians(theta);
    const double c = rotation.GetCos(), s = rotation.GetSin();
    // stretch = R(theta)^T L, with R(theta) = (c s / -s c).
    const double p = c * m_11 - s * m_21, q = c * m_12 - s * m_22, r = s * m_12 + c * m_22;
    const double q2 = s * m_11 + c * m_21;
    const double qs = (q + q2) / 2;  // equal but for rounding
    stretch.Set(p, qs, 0, qs, r, 0);
    translation.Set(m_13, m_23);
}

void Q2DLtGeneral::PolarDecompose(Q2DLtGeneral &remainder, Q2DLtScale &scale, Q2DLtRotate &rotation,
                                  Q2DLtTranslate &translation) const
{
    Q2DLtGeneral stretch;
    Q2DLtRotate theta;
    PolarDecompose(stretch, theta, translation);
    // stretch = R(phi) diag(l1, l2) R(phi)^T; phi within a quarter turn so that
    // a plain scale keeps its axes.
    const double p = stretch.m_11, q = stretch.m_12, r = stretch.m_22;
    double phi = 0;
    if (p != r)
        phi = 0.5 * std::atan(-2 * q / (p - r));
    else if (q != 0)
        phi = q > 0 ? -Q2D_PI / 4 : Q2D_PI / 4;
    Q2DLtRotate rp;
    rp.SetFromRadians(phi);
    const double c = rp.GetCos(), s = rp.GetSin();
    // diag = R(phi)^T stretch R(phi), with R(phi) = (c s / -s c).
    const double l1 = c * c * p - 2 * c * s * q + s * s * r;
    const double l2 = s * s * p + 2 * c * s * q + c * c * r;
    scale.SetScale(l1, l2);
    remainder.Set(c, -s, 0, s, c, 0);  // R(-phi)
    rotation.SetFromRadians(theta.GetAngle() + phi);
}

void Q2DLtGeneral::ApplyToMaxRect(CRect &rect) const
{
    // The corners in the order and with the sums the general mapping uses
    // (a Q2DLtGeneral's third row is 0 0 1: nothing is divided).
    const double xs[4] = { double(rect.left), double(rect.right), double(rect.right), double(rect.left) };
    const double ys[4] = { double(rect.top), double(rect.top), double(rect.bottom), double(rect.bottom) };
    Q2DDetail::Bounds bounds;
    for (int k = 0; k < 4; ++k)
        bounds.Add(m_11 * xs[k] + m_12 * ys[k] + m_13, m_21 * xs[k] + m_22 * ys[k] + m_23);
    rect = bounds.ToRect();
}

void Q2DLtGeneral::GetMatrix(Q2DMatrix3x3 &m) const { m = Q2DMatrix3x3(m_11, m_12, m_13, m_21, m_22, m_23); }

void Q2DLtGeneral::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << m_11 << m_12 << m_13 << m_21 << m_22 << m_23;
    else
        ar >> m_11 >> m_12 >> m_13 >> m_21 >> m_22 >> m_23;
}

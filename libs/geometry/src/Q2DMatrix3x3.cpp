/*
 * Arithmetic on 3x3 matrices that act on column vectors (x, y, 1), with translation in the third
 * column and perspective in the third row. Invert relies on HasInverse, which weighs the
 * determinant against the size of the rows, so that the test does not depend on the units in use.
 * Affine matrices get their own path where rounding could otherwise disturb the third row.
 */
#include "Q2DMatrix3x3.h"
#include "Q2DDblPoint.h"
#include <cmath>

Q2DMatrix3x3::Q2DMatrix3x3(double m11, double m12, double m13, double m21, double m22, double m23, double m31,
                           double m32, double m33) noexcept
{
    m[0][0] = m11; m[0][1] = m12; m[0][2] = m13;
    m[1][0] = m21; m[1][1] = m22; m[1][2] = m23;
    m[2][0] = m31; m[2][1] = m32; m[2][2] = m33;
}

void Q2DMatrix3x3::SetIdentity() noexcept
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

BOOL Q2DMatrix3x3::IsIdentity() const noexcept
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != (r == c ? 1.0 : 0.0)) return FALSE;
    return TRUE;
}

double Q2DMatrix3x3::Determinant() const noexcept
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

namespace {

// The size the determinant is judged against. For an affine matrix only the
// linear part counts, so that a far translation does not make a small but
// sound scale look singular.
double DeterminantScale(const double (&m)[3][3]) noexcept
{
    if (m[2][0] == 0 && m[2][1] == 0) {
        const double r0 = std::hypot(m[0][0], m[0][1]), r1 = std::hypot(m[1][0], m[1][1]);
        return r0 * r1 * std::fabs(m[2][2]);
    }
    // The product of the row lengths is the largest value |det| can reach, so the ratio of the two
    // lies between 0 and 1 and falls to 0 as the rows become dependent.
    double s = 1;
    for (int r = 0; r < 3; ++r) s *= std::sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
    return s;
}

}  // namespace

// Example: scales of 1e-6 on both axes give det = 1e-12, but the row lengths also multiply to
// 1e-12, so the ratio is 1 and the matrix counts as invertible. A NaN or infinite determinant
// answers FALSE.
BOOL Q2DMatrix3x3::HasInverse(double tolerance) const noexcept
{
    const double det = Determinant();
    if (!std::isfinite(det) || det == 0) return FALSE;
    return std::fabs(det) > tolerance * DeterminantScale(m) ? TRUE : FALSE;
}

// Cofactors, transposed, over the determinant. They are gathered in r because each one reads
// elements of the old matrix; on FALSE the matrix is unchanged.
BOOL Q2DMatrix3x3::Invert(double tolerance) noexcept
{
    if (!HasInverse(tolerance)) return FALSE;
    const double det = Determinant();
    const double inv = 1 / det;
    Q2DMatrix3x3 r;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    // An affine matrix stays exactly affine.
    if (m[2][0] == 0 && m[2][1] == 0) {
        r.m[2][0] = 0;
        r.m[2][1] = 0;
        r.m[2][2] = 1 / m[2][2];
    }
    *this = r;
    return TRUE;
}

void Q2DMatrix3x3::Normalize() noexcept
{
    const double w = m[2][2];
    // With M33 = 0 no scaling can make it 1, so the matrix stays as it is.
    if (w == 0 || w == 1) return;
    for (auto &row : m)
        for (double &v : row) v /= w;
}

// The product applies b first and this matrix second when it maps a point.
Q2DMatrix3x3 Q2DMatrix3x3::operator*(const Q2DMatrix3x3 &b) const noexcept
{
    Q2DMatrix3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

void Q2DMatrix3x3::Map(double &x, double &y) const noexcept
{
    const double X = m[0][0] * x + m[0][1] * y + m[0][2];
    const double Y = m[1][0] * x + m[1][1] * y + m[1][2];
    const double W = m[2][0] * x + m[2][1] * y + m[2][2];
    // Affine matrices with M33 = 1 end here without a division. Otherwise a point with W = 0 comes
    // out infinite or NaN, and callers have to expect that.
    if (W == 1) {
        x = X;
        y = Y;
    } else {
        x = X / W;
        y = Y / W;
    }
}

Q2DDblPoint Q2DMatrix3x3::Map(const Q2DDblPoint &pt) const noexcept
{
    Q2DDblPoint r = pt;
    Map(r.x, r.y);
    return r;
}

// No tolerance is applied, and a matrix holding a NaN is unequal even to itself.
bool Q2DMatrix3x3::operator==(const Q2DMatrix3x3 &o) const noexcept
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

/*
 * Builds and combines transforms and applies them to points. The rotate and translate calls each
 * make a single-step matrix and multiply it on the right through PostMult, so they all rest on the
 * one matrix product.
 */
#include "Quarn3D/Matrix.h"

#include <cmath>

namespace Quarn3D {

namespace {

Matrix Turn(int a, int b, double radians)
{
    // A turn in the plane of axes a and b, taking a towards b.
    Matrix r;
    // Starting from the identity, only four entries change, so the third axis and the translation
    // are untouched.
    const double c = std::cos(radians), s = std::sin(radians);
    r(a, a) = c;
    r(a, b) = -s;
    r(b, a) = s;
    r(b, b) = c;
    return r;
}

} // namespace

Matrix Matrix::Translation(double x, double y, double z)
{
    Matrix t;
    t.MakeTranslation(x, y, z);
    return t;
}

void Matrix::MakeIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

void Matrix::MakeTranslation(double x, double y, double z)
{
    MakeIdentity();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

Matrix Matrix::operator*(const Matrix& o) const
{
    // The product is gathered in a separate matrix, so PostMult and PreMult work even when step is
    // this matrix itself.
    Matrix p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[r][k] * o.m[k][c];
            p.m[r][c] = sum;
        }
    return p;
}

void Matrix::PostMult(const Matrix& step)
{
    *this = *this * step;
}

void Matrix::PreMult(const Matrix& step)
{
    *this = step * *this;
}

void Matrix::Translate(double x, double y, double z)
{
    PostMult(Translation(x, y, z));
}

void Matrix::RotateX(double radians)
{
    PostMult(Turn(1, 2, radians));
}

void Matrix::RotateY(double radians)
{
    // The axes run from 2 to 0 to keep the turn right-handed: this puts s in m[0][2] and -s in
    // m[2][0].
    PostMult(Turn(2, 0, radians));
}

void Matrix::RotateZ(double radians)
{
    PostMult(Turn(0, 1, radians));
}

Vector Matrix::operator*(const Vector& p) const
{
    const double x = p.X(), y = p.Y(), z = p.Z();
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3];
    const double w = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
    // Only a changed bottom row makes w differ from 1. With w = 2, (4, 6, 8) becomes (2, 3, 4);
    // with w = 0 the values stay undivided.
    if (w != 1.0 && w != 0.0)
        for (double& v : out)
            v /= w;
    return { float(out[0]), float(out[1]), float(out[2]) };
}

void Matrix::MultPoint(Vector& point) const
{
    point = *this * point;
}

// Compares exactly, with no tolerance, so a turn followed by its reverse may differ from the
// identity through rounding.
bool Matrix::operator==(const Matrix& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

} // namespace Quarn3D

#include "model/base/RotationMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

} // namespace

void CRotationMatrix::SetRotationZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    m[0][0] = c;
    m[0][1] = -s;
    m[0][2] = 0;
    m[1][0] = s;
    m[1][1] = c;
    m[1][2] = 0;
    m[2][0] = 0;
    m[2][1] = 0;
    m[2][2] = 1;
}

void CRotationMatrix::SetFromAngles(double x, double y, double z)
{
    const double a = std::cos(x), b = std::sin(x);
    const double c = std::cos(y), d = std::sin(y);
    const double e = std::cos(z), f = std::sin(z);
    m[0][0] = e * c + f * b * d;
    m[0][1] = -f * a;
    m[0][2] = b * f * c - e * d;
    m[1][0] = f * c - e * b * d;
    m[1][1] = e * a;
    m[1][2] = -f * d - b * e * c;
    m[2][0] = d * a;
    m[2][1] = b;
    m[2][2] = c * a;
}

void CRotationMatrix::Multiply(CRotationMatrix& result, const CRotationMatrix& a, const CRotationMatrix& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
}

void CRotationMatrix::MultiplyBy(const CRotationMatrix& b)
{
    const CRotationMatrix copy = *this;
    Multiply(*this, copy, b);
}

CRotationVector CRotationMatrix::Transform(const CRotationVector& v) const
{
    return { m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
             m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z };
}

void CRotationMatrix::GetAngles(double& x, double& y, double& z) const
{
    // With cos x > 0 the row (d a, b, c a) and the column (-f a, e a) give y
    // and z whole-circle by their quadrants, so a view turned past 90 degrees
    // about the vertical axis comes back as it was.
    x = std::asin(Clamp(m[2][1]));
    if (std::fabs(std::cos(x)) > 1e-6) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(-m[0][1], m[1][1]);
    } else {
        y = 0;
        z = 0;
    }
}

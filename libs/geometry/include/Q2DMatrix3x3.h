// A 3 x 3 matrix of doubles acting on column vectors (x, y, 1): the
// translation sits in the third column (m[0][2], m[1][2]) and the perspective
// terms in the third row. Element names follow the transforms' M11..M33.
#pragma once
#include <windef.h>
#include "Q2DForward.h"

class Q2DMatrix3x3 {
public:
    Q2DMatrix3x3() noexcept { SetIdentity(); }
    Q2DMatrix3x3(double m11, double m12, double m13, double m21, double m22, double m23, double m31 = 0,
                 double m32 = 0, double m33 = 1) noexcept;

    double &operator()(int row, int col) noexcept { return m[row][col]; }
    double operator()(int row, int col) const noexcept { return m[row][col]; }

    void SetIdentity() noexcept;
    BOOL IsIdentity() const noexcept;
    // No perspective: the third row is (0, 0, 1).
    BOOL IsAffine() const noexcept { return m[2][0] == 0 && m[2][1] == 0 && m[2][2] == 1; }

    double Determinant() const noexcept;
    // Inverts in place; a singular matrix (determinant negligible against the
    // size of the linear part) is left unchanged and FALSE returned.
    BOOL Invert(double tolerance = 1e-12) noexcept;
    BOOL HasInverse(double tolerance = 1e-12) const noexcept;
    // Divides by m33 so that it becomes 1 (nothing when m33 is 0).
    void Normalize() noexcept;

    // Matrix product: (a * b) applies b first, then a.
    Q2DMatrix3x3 operator*(const Q2DMatrix3x3 &b) const noexcept;
    // This followed by b.
    void Then(const Q2DMatrix3x3 &b) noexcept { *this = b * *this; }

    // Maps a point, dividing by the perspective weight when there is one.
    void Map(double &x, double &y) const noexcept;
    Q2DDblPoint Map(const Q2DDblPoint &pt) const noexcept;

    bool operator==(const Q2DMatrix3x3 &o) const noexcept;
    bool operator!=(const Q2DMatrix3x3 &o) const noexcept { return !(*this == o); }

    double m[3][3];
};

// A 4 x 4 transform of doubles acting on column vectors (x, y, z, 1): the
// translation sits in the fourth column. Every operation that adds a step
// multiplies on the right, so of a chain of calls the last one acts first on a
// point: MakeTranslation(t) then RotateX(a) turns a point about the origin and
// then moves it by t.
#pragma once

#include "Quarn3D/Vector.h"

namespace Quarn3D {

class Matrix
{
public:
    // The identity.
    Matrix() { MakeIdentity(); }

    static Matrix Identity() { return Matrix(); }
    static Matrix Translation(double x, double y, double z);

    void MakeIdentity();
    void MakeTranslation(double x, double y, double z);

    // this = this × step (the step acts first).
    void PostMult(const Matrix& step);
    // this = step × this (the step acts last).
    void PreMult(const Matrix& step);
    void Translate(double x, double y, double z);
    // Right-handed turns in radians: RotateZ by π/2 takes (1, 0, 0) to (0, 1, 0),
    // RotateX takes y to z, RotateY takes z to x.
    void RotateX(double radians);
    void RotateY(double radians);
    void RotateZ(double radians);

    // Maps a point in place (the translation applies).
    void MultPoint(Vector& point) const;
    Vector operator*(const Vector& point) const;
    Matrix operator*(const Matrix& other) const;

    double operator()(int row, int column) const { return m[row][column]; }
    double& operator()(int row, int column) { return m[row][column]; }
    bool operator==(const Matrix& other) const;
    bool operator!=(const Matrix& other) const { return !(*this == other); }

private:
    double m[4][4];
};

} // namespace Quarn3D

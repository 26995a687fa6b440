// CRotationMatrix: a 3 x 3 rotation of doubles, row by row. Vectors are rows
// (rotating multiplies from the left); angles are radians. The perspective
// container builds its projection from it and folds in-plane rotations back
// into its three angles with GetAngles.
#pragma once

struct CRotationVector
{
    double x { 0 }, y { 0 }, z { 0 };
};

class CRotationMatrix
{
public:
    CRotationMatrix() { SetRotationZ(0); }

    // About the viewing axis.
    void SetRotationZ(double angle);
    // About x, then y, then the viewing axis, as the container composes them.
    void SetFromAngles(double x, double y, double z);
    // result := a * b; result may be neither a nor b.
    static void Multiply(CRotationMatrix& result, const CRotationMatrix& a, const CRotationMatrix& b);
    // this := this * b.
    void MultiplyBy(const CRotationMatrix& b);
    // v * M.
    CRotationVector Transform(const CRotationVector& v) const;
    // The angles that SetFromAngles turns into this matrix: x in -90..90
    // degrees, y and z in -180..180; x at +-90 degrees gives y and z 0.
    void GetAngles(double& x, double& y, double& z) const;

    double m[3][3];
};

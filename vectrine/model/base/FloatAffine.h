// The older library's single-precision affine map x' = a x + c y + e,
// y' = b x + d y + f, used by the per-pixel evaluators to send pixels back
// into a fill's own frame.
#pragma once

#include <atltypes.h>

#include <Kernel/Matrix.h>

class FloatAffine
{
public:
    FloatAffine() = default;
    FloatAffine(float a, float b, float c, float d, float e, float f) : a(a), b(b), c(c), d(d), e(e), f(f) {}

    // The map sending the right-angled source triangle (sx0, sy0), (sx1, sy0),
    // (sx0, sy2) onto p0, p1, p2; false (map unchanged) when a source side is 0.
    bool SetFromAxes(float sx0, float sy0, float sx1, float sy2, const POINT& p0, const POINT& p1, const POINT& p2);
    // False (map unchanged) when |a d - b c| is below 1e-10.
    bool Invert();

    // Both coordinates rounded to nearest.
    CPoint Apply(const POINT& point) const;
    void Apply(float x, float y, float& outX, float& outY) const
    {
        outX = a * x + c * y + e;
        outY = b * x + d * y + f;
    }
    // The bounding box of the four mapped corners.
    CRect Apply(const RECT& rect) const;
    // Row-vector layout: (a, b, 0 / c, d, 0 / e, f, 1).
    Kernel::CMatrix<double> ToMatrix() const;

    float a { 1 }, b { 0 }, c { 0 }, d { 1 }, e { 0 }, f { 0 };
};

// A point in document units as doubles.
#pragma once
#include <atltypes.h>
#include "Q2DForward.h"
#include "Q2DMath.h"

// Carries fractional coordinates through point arithmetic: integer points convert in exactly, the
// operators work in doubles, and rounding waits until the result is turned back into a CPoint.
class Q2DDblPoint {
public:
    Q2DDblPoint() noexcept = default;
    Q2DDblPoint(double X, double Y) noexcept : x(X), y(Y) {}
    Q2DDblPoint(const POINT &pt) noexcept : x(pt.x), y(pt.y) {}

    // Rounded to the nearest unit, halves away from zero, saturated.
    CPoint ToPoint() const noexcept { return CPoint(Q2DRound(x), Q2DRound(y)); }
    // Implicit, so a CPoint target drops the fraction without a cast. Convert last: 0.4 + 0.4
    // rounds to 1, but rounding each term first gives 0.
    operator CPoint() const noexcept { return ToPoint(); }

    Q2DDblPoint operator+(const Q2DDblPoint &o) const noexcept { return { x + o.x, y + o.y }; }
    Q2DDblPoint operator-(const Q2DDblPoint &o) const noexcept { return { x - o.x, y - o.y }; }
    Q2DDblPoint operator*(double s) const noexcept { return { x * s, y * s }; }
    Q2DDblPoint &operator+=(const Q2DDblPoint &o) noexcept { x += o.x; y += o.y; return *this; }
    Q2DDblPoint &operator-=(const Q2DDblPoint &o) noexcept { x -= o.x; y -= o.y; return *this; }
    // Exact, without tolerance: computed points that differ in the last bit are unequal, and a NaN
    // coordinate makes a point unequal even to itself.
    bool operator==(const Q2DDblPoint &o) const noexcept { return x == o.x && y == o.y; }
    bool operator!=(const Q2DDblPoint &o) const noexcept { return !(*this == o); }

    // hypot keeps the squares of large differences from overflowing on the way to the root.
    double Distance(const Q2DDblPoint &o) const noexcept { return std::hypot(x - o.x, y - o.y); }

    void Serialize(CArchive &ar);

    double x = 0;
    double y = 0;
};

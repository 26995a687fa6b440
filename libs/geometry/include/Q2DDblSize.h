// A size or displacement in document units as doubles.
#pragma once
#include <atltypes.h>
#include "Q2DForward.h"
#include "Q2DMath.h"

class Q2DDblSize {
public:
    Q2DDblSize() noexcept = default;
    Q2DDblSize(double CX, double CY) noexcept : cx(CX), cy(CY) {}
    Q2DDblSize(const SIZE &s) noexcept : cx(s.cx), cy(s.cy) {}

    // Euclidean length.
    double Length() const noexcept { return std::hypot(cx, cy); }
    // Rounded to the nearest unit, halves away from zero, saturated.
    CSize ToSize() const noexcept { return CSize(Q2DRound(cx), Q2DRound(cy)); }
    operator CSize() const noexcept { return ToSize(); }

    bool operator==(const Q2DDblSize &o) const noexcept { return cx == o.cx && cy == o.cy; }
    bool operator!=(const Q2DDblSize &o) const noexcept { return !(*this == o); }

    double cx = 0;
    double cy = 0;
};

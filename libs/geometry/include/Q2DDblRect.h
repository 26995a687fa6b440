// A rectangle of doubles. The four values are kept and given in the order
// left, right, top, bottom (the order the engine's callers use), unlike
// RECT's left, top, right, bottom. Zeroed when default-constructed.
#pragma once
#include <atltypes.h>
#include "Q2DDblPoint.h"

class Q2DDblRect {
public:
    Q2DDblRect() noexcept = default;
    Q2DDblRect(double Left, double Right, double Top, double Bottom) noexcept
        : left(Left), right(Right), top(Top), bottom(Bottom) {}
    Q2DDblRect(const RECT &r) noexcept : left(r.left), right(r.right), top(r.top), bottom(r.bottom) {}

    double Width() const noexcept { return right - left; }
    double Height() const noexcept { return bottom - top; }
    Q2DDblPoint CenterPoint() const noexcept { return { (left + right) / 2, (top + bottom) / 2 }; }
    // Empty when it has no area (right <= left or bottom <= top).
    BOOL IsRectEmpty() const noexcept { return !(right > left && bottom > top); }
    void Normalize() noexcept;
    // The smallest integer rectangle holding this one (saturated).
    CRect RoundOut() const noexcept;
    // The rectangle rel, given in fractions of this rectangle (0 = left or top,
    // 1 = right or bottom), in this rectangle's coordinates.
    Q2DDblRect GetMappedRect(const Q2DDblRect &rel) const noexcept;
    // Grows to hold the point.
    void Include(const Q2DDblPoint &pt) noexcept;

    bool operator==(const Q2DDblRect &o) const noexcept
    {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool operator!=(const Q2DDblRect &o) const noexcept { return !(*this == o); }

    void Serialize(CArchive &ar);

    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

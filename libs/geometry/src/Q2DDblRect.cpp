/*
 * Orders, rounds, maps, grows and stores rectangles of doubles. Both the constructor and the
 * archive take the sides as left, right, top, bottom, unlike CRect.
 */
#include "Q2DDblRect.h"
#include "Q2DInternal.h"
#include <algorithm>
#include <utility>

void Q2DDblRect::Normalize() noexcept
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

CRect Q2DDblRect::RoundOut() const noexcept
{
    // Rounding outward on all four sides makes the integer box cover the whole rectangle.
    return CRect(Q2DFloor(left), Q2DFloor(top), Q2DCeil(right), Q2DCeil(bottom));
}

Q2DDblRect Q2DDblRect::GetMappedRect(const Q2DDblRect &rel) const noexcept
{
    const double w = Width(), h = Height();
    // The sides of rel are fractions of this rectangle: with left 10 and width 20, a rel.left of
    // 0.5 gives 20.
    return Q2DDblRect(left + rel.left * w, left + rel.right * w, top + rel.top * h, top + rel.bottom * h);
}

void Q2DDblRect::Include(const Q2DDblPoint &pt) noexcept
{
    left = std::min(left, pt.x);
    right = std::max(right, pt.x);
    top = std::min(top, pt.y);
    bottom = std::max(bottom, pt.y);
}

void Q2DDblRect::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring())
        ar << left << right << top << bottom;
    else
        ar >> left >> right >> top >> bottom;
}

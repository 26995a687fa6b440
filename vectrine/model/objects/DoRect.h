// Box arithmetic of the drawing objects in 64 bits: boxes of damaged or
// extreme geometry reach the ends of the coordinate range, where plain int
// sums would overflow. Results are held within the range.
#pragma once

#include <atltypes.h>

#include <algorithm>
#include <climits>

namespace DoRect {

inline LONG Clamp(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

inline long long Width(const RECT& r)
{
    return static_cast<long long>(r.right) - r.left;
}

inline long long Height(const RECT& r)
{
    return static_cast<long long>(r.bottom) - r.top;
}

inline CPoint Centre(const RECT& r)
{
    return CPoint(Clamp(r.left + Width(r) / 2), Clamp(r.top + Height(r) / 2));
}

inline CRect Inflated(const RECT& r, long long dx, long long dy)
{
    return CRect(Clamp(r.left - dx), Clamp(r.top - dy), Clamp(r.right + dx), Clamp(r.bottom + dy));
}

// Whether the point lies in the box grown by the tolerance, right and bottom
// edges excluded.
inline bool ContainsGrown(const RECT& r, const POINT& pt, int tolerance)
{
    const long long x = pt.x;
    const long long y = pt.y;
    return x >= static_cast<long long>(r.left) - tolerance && x < static_cast<long long>(r.right) + tolerance &&
           y >= static_cast<long long>(r.top) - tolerance && y < static_cast<long long>(r.bottom) + tolerance;
}

} // namespace DoRect

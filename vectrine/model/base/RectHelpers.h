// Small rectangle tests shared by the snapping code and the tools.
#pragma once

#include <atltypes.h>

// True when the two rectangles share area: touching edges do not overlap.
inline bool RectsOverlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Walks round a connected area of an 8-bit bitmap whose pixels hold 127 and
// appends the corners of its outline, clockwise on the screen, to a point
// array. Pixels beyond the bitmap read as the outside value.
#pragma once

#include "model/base/KArrayB.h"

#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

class CPixelOutlineTracer
{
public:
    static constexpr BYTE RegionValue = 127;

    CPixelOutlineTracer() = default;

    // False, nothing appended, when the outside value is itself a region
    // value, the bitmap is not 8 bits deep or the start pixel is not in an
    // area; also when the walk does not come back within its bound.
    bool Trace(const Kernel::CBaseBitmap& bitmap, DWORD outside, LONG x, LONG y, CKArrayB<CPoint>& points);
    DWORD GetPixel(const Kernel::CBaseBitmap& bitmap, const CPoint& point) const;
    // The corners of one turn at pixel (x, y), arriving in one direction and
    // leaving in another.
    static void AddCornerPoints(CKArrayB<CPoint>& points, LONG x, LONG y, int arriving, int leaving);

private:
    bool IsRegion(const Kernel::CBaseBitmap& bitmap, const CPoint& point) const { return GetPixel(bitmap, point) == RegionValue; }

    DWORD m_outside { 255 };
    CRect m_bounds;
};

// Sampling a bitmap at a point between pixel centres, for the transformed blends.
#pragma once

#include "pixels/Pixels.h"

namespace Raster::Pixels {

// Sample of the source inside its rectangle (transparent black beyond it) at
// (x, y) in pixel coordinates, pixel centres at half units.
class CSampler
{
public:
    enum Kind { Nearest, Bilinear, Bicubic };

    CSampler(const Kernel::CBaseBitmap& source, const CRect& rect, Kind kind);

    Px At(double x, double y) const;

private:
    // Premultiplied channels of a pixel, 0 outside the rectangle.
    void Fetch(int x, int y, double out[4]) const;
    const BYTE* Address(int x, int y) const { return m_origin + LONG_PTR(y) * m_rowInc + LONG_PTR(x) * m_layout.bytes; }
    Px Resolve(const double sum[4]) const;

    const Kernel::CBaseBitmap& m_source;
    Layout m_layout;
    // Pixel (x, y) lies at m_origin + y * m_rowInc + x * m_layout.bytes.
    const BYTE* m_origin { nullptr };
    LONG m_rowInc { 0 };
    CRect m_rect;
    Kind m_kind;
};

} // namespace Raster::Pixels

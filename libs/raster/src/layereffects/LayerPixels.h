// The pixel arithmetic the layer effects share.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <cmath>

namespace Raster::LayerPixels {

// A size in pixels, rounded, held far inside the range of a rectangle.
inline LONG ToPixels(double v)
{
    if (!(v > -1e6))
        return -1000000;
    if (!(v < 1e6))
        return 1000000;
    return LONG(std::floor(v + 0.5));
}

// How far a blur of the amount reaches, in whole pixels: floor(3 b) without
// the kernel's own limit, so that areas in document units come out whole (0
// below 1/3 and for amounts that are not numbers).
inline LONG BlurReach(double blur)
{
    if (!(blur >= 1.0 / 3.0))
        return 0;
    return ToPixels(std::floor(3.0 * blur));
}

// Formats whose fourth byte is alpha; every other 32-bit pixel is opaque.
inline bool HasAlpha(const Kernel::CBaseBitmap& bitmap)
{
    const Kernel::PixelFormat f = bitmap.GetPixelFormat();
    return f == Kernel::PixelFormat_32Alpha || f == Kernel::PixelFormat_32Transparent ||
           f == Kernel::PixelFormat_32PartAlpha;
}

// Lays a colour (blue, green, red) of an alpha over a 32-bit pixel of straight
// alpha (or an opaque one).
inline void Over(BYTE* d, const BYTE colour[3], BYTE alpha, bool targetAlpha)
{
    if (alpha == 0)
        return;
    const LONG a = alpha;
    const LONG da = targetAlpha ? d[3] : 255;
    const LONG under = da * (255 - a);
    const LONG total = a * 255 + under;
    for (int c = 0; c < 3; ++c)
        d[c] = BYTE((LONGLONG(colour[c]) * a * 255 + LONGLONG(d[c]) * under + total / 2) / total);
    d[3] = BYTE((total + 127) / 255);
}

// An 8-bit alpha plane's value at a point of the space in which it covers
// rect; 0 outside it.
inline LONG AlphaAt(const Kernel::CBaseBitmap& alpha, const CRect& rect, LONG x, LONG y)
{
    if (x < rect.left || y < rect.top || x >= rect.right || y >= rect.bottom)
        return 0;
    return *alpha.GetBits(CPoint(x - rect.left, y - rect.top));
}

} // namespace Raster::LayerPixels

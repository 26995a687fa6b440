// Composites of the effects' drawing context: colours and opacities from pixel
// sources laid into 32-bit bitmaps, optionally under a coverage mask.
#pragma once

#include "pixels/PixelSource.h"

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd::Video {

// Each pixel of the destination the sources cover: the colour source's three
// bytes and the alpha source's byte. Nothing when either source is none.
void ColourPlusAlpha(Kernel::CBaseBitmap& dst, const CPixelSource& colour, const CPixelSource& alpha);

// Lays the sources' colour over the background within the rectangle (32-bit
// bitmaps; the destination may be the background itself), each pixel at the
// level l = coverage x opacity / 255 (rounded), the coverage read from the
// 8-bit mask at maskOrigin plus the pixel's offset in the rectangle and the
// sources at that offset. l = 0 leaves the pixel; l = 255 or a clear
// background takes the colour; an opaque background mixes by Div255 and stays
// opaque; otherwise the colours mix in floating point (straight alpha) and
// the alpha becomes o + b(1 - o). keepAlpha keeps the background's alpha and
// mixes the colours without weighing the background by it.
void CompositeFill(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& background, const Kernel::CBaseBitmap& mask,
                   const CRect& rect, const CPoint& maskOrigin, const CPixelSource& colour, const CPixelSource& alpha,
                   bool keepAlpha);

} // namespace QuarnAV::Cmd::Video

// Texture blending: one bitmap mixed into a rectangle of another, placed by an
// offset (Blend) or through a planar transform (XfBlend). Pixels are blue, green,
// red and, in 32-bit bitmaps, a fourth byte; formats 3, 6 and 7 carry straight
// (not premultiplied) alpha there, every other format counts as opaque.
#pragma once

#include <Kernel/BaseBitmap.h>
#include <Kernel/PixelFormat.h>

#include <atltypes.h>

class Q2DLtPlanar;

namespace Texture {

// What a source pixel does to the destination pixel under it, opacity o in 0..1:
enum Blender : int {
    Blender_Copy = 0, // the source replaces the destination, its alpha times o
    Blender_Over = 1, // the source over the destination, its alpha times o
    Blender_Mix = 2,  // o of the source and 1 - o of the destination, alpha weighted
    Blender_In = 3,   // Mix with the source's alpha first multiplied by the destination's
    Blender_Add = 4,  // the source's premultiplied colour, times o, added; saturates
};

// How XfBlend samples the source when smoothing: bilinear or Catmull-Rom bicubic.
enum Sampler : int {
    Sampler_Bilinear = 0,
    Sampler_Bicubic = 1,
};

// Mixes the source rectangle, its top-left pixel placed at srcPoint in the
// destination, into the part of dstRect it covers (both rectangles clipped to
// their bitmaps). partial marks a destination of which only part is drawn, so
// its alpha is no longer uniform. Returns the destination's pixel format after
// the blend (format 7 when partial), or PixelFormat_Unknown when the depths are
// not 24 or 32 bits and nothing was drawn. With `under` (of the destination's
// depth; the blenders that act on the whole rectangle only: copy, mix, in) the
// destination's pixels are read from it, at the destination's position plus
// toUnder, rather than from the destination, which need hold no copy of them.
Kernel::PixelFormat Blend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const CRect& dstRect,
                          const CPoint& srcPoint, const CRect& srcRect, Blender blender, float opacity,
                          bool partial = false, const Kernel::CBaseBitmap* under = nullptr,
                          const CSize& toUnder = CSize(0, 0));

// The same through a transform from destination pixel coordinates to source
// pixel coordinates (pixel centres at half units): each destination pixel of
// dstRect takes the source sampled at its mapped centre, transparent black
// outside srcRect. Without smoothing the nearest pixel is taken.
Kernel::PixelFormat XfBlend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Q2DLtPlanar& dstToSrc,
                            const CRect& dstRect, const CRect& srcRect, Blender blender, float opacity, bool smooth,
                            Sampler sampler);

// Lays a 32-bit source rectangle onto black: each colour times alpha / 255,
// rounded; a 24-bit destination takes the colours, a 32-bit one the colours and
// alpha 255. The destination rectangle starts at dstPoint. False when the depths
// do not fit.
bool BlendToBlack(Kernel::CBaseBitmap& dst, const CPoint& dstPoint, const Kernel::CBaseBitmap& src,
                  const CRect& srcRect);

} // namespace Texture

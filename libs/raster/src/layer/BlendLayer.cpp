/*
 * Composites one bitmap onto another in place, either corner to corner or through a linear
 * transform. Both functions load a destination pixel and a source pixel, let Layer::Composite
 * combine them by mode and opacity, and store the result, staying inside the clip rectangles. They
 * return false before writing anything if a bitmap's layout is unusable or the transform has no
 * inverse.
 */
#include <Raster/BlendLayer.h>

#include "layer/LayerModes.h"
#include "pixels/Sampling.h"

#include <Q2DLtPlanar.h>

namespace Raster {

using Pixels::Layout;
using Pixels::Px;

bool BlendLayer(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, BYTE opacity,
                const Kernel::CBaseBitmap* mask, BlendMode::Type mode)
{
    const Layout dl(dst), sl(src);
    if (!dl.Usable() || !sl.Usable())
        return false;
    // A mask that is not 8-bit or has no pixels is ignored, and the layer is blended as if none
    // had been given.
    const bool useMask = mask && mask->GetBitsPerPixel() == 8 && mask->GetBits();
    const CRect dr = Pixels::ClipToBitmap(dst.GetClipRect(), dst);
    const CRect sr = Pixels::ClipToBitmap(src.GetClipRect(), src);
    CRect mr = useMask ? Pixels::ClipToBitmap(mask->GetClipRect(), *mask) : CRect();
    // The clip rectangles are lined up at their top left corners and the smallest size wins:
    // widths of 100, 80 and 60 blend 60 pixels.
    LONG width = std::min(dr.Width(), sr.Width());
    LONG height = std::min(dr.Height(), sr.Height());
    if (useMask) {
        width = std::min(width, mr.Width());
        height = std::min(height, mr.Height());
    }
    for (LONG y = 0; y < height; ++y) {
        BYTE* d = dst.GetBits(CPoint(dr.left, dr.top + y));
        const BYTE* s = src.GetBits(CPoint(sr.left, sr.top + y));
        const BYTE* m = useMask ? mask->GetBits(CPoint(mr.left, mr.top + y)) : nullptr;
        for (LONG x = 0; x < width; ++x, d += dl.bytes, s += sl.bytes) {
            Px sp = sl.Load(s);
            if (m)
                sp.a = Pixels::Div255(sp.a * m[x]);
            // Destination coordinates are passed so that the dissolve pattern stays fixed to the
            // destination wherever the source lies.
            dl.Store(d, Layer::Composite(dl.Load(d), sp, opacity, mode, dr.left + x, dr.top + y));
        }
    }
    return true;
}

bool BlendLayerLT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Q2DLtPlanar& srcToDst,
                  BYTE opacity, BlendMode::Type mode)
{
    const Layout dl(dst);
    if (!dl.Usable() || !Layout(src).Usable() || !srcToDst.HasInverse())
        return false;
    // Walking the destination and mapping back gives each pixel one sample, so an enlarged source
    // leaves no gaps.
    const Q2DMatrix3x3 back = srcToDst.GetInverse().Matrix();
    const Pixels::CSampler sample(src, src.GetClipRect(), Pixels::CSampler::Bilinear);
    const CRect dr = Pixels::ClipToBitmap(dst.GetClipRect(), dst);
    const bool whole = Layer::ActsOnWholeArea(mode);
    for (LONG y = dr.top; y < dr.bottom; ++y) {
        BYTE* d = dst.GetBits(CPoint(dr.left, y));
        for (LONG x = dr.left; x < dr.right; ++x, d += dl.bytes) {
            double sx = x + 0.5, sy = y + 0.5;
            back.Map(sx, sy);
            const Px s = sample.At(sx, sy);
            // A clear sample can be skipped only in modes where it changes nothing; whole-area
            // modes must still run, since there it can clear the destination.
            if (s.a == 0 && !whole)
                continue;
            dl.Store(d, Layer::Composite(dl.Load(d), s, opacity, mode, x, y));
        }
    }
    return true;
}

} // namespace Raster

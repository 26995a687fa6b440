/*
 * Makes, softens and applies a coverage mask in three steps that a wipe calls in that order,
 * drawing its shape between the first and the second. The mask, the work bitmap and B each have
 * their own origin, so logical points are shifted by maskRect, extent or extentB before a pixel is
 * touched. The area must lie inside both maskRect and the work bitmap's extent, because rows are
 * walked by pointer.
 */
#include "effects/compositors/MaskWipe.h"

#include "engine/bitmaps/BitmapAllocator.h"

#include <Raster/Convolver.h>

#include <cmath>

namespace QuarnAV::Compositors {

Kernel::CPtr<CBitmap> MakeWipeMask(CBitmapAllocator* allocator, const CRect& maskRect)
{
    CBitmapPtr mask;
    if (!allocator || maskRect.IsRectEmpty() ||
        !allocator->CreateBitmap(mask, maskRect.Width(), maskRect.Height(), Kernel::PixelFormat_8, true,
                                 OriginType_TopDown) ||
        !mask || !mask->GetBits())
        return {};
    return mask;
}

void FeatherWipeMask(CBitmap& mask, const CRect& maskRect, const CRect& area, double feather)
{
    if (!(feather > 0))
        return;
    Raster::CConvolver convolver;
    // A refused sigma leaves the mask with its hard edges.
    if (convolver.SetGaussian(feather))
        convolver.Convolve(&mask, &mask, area - maskRect.TopLeft(), CPoint(-1, -1));
}

void MixThroughMask(const COMPOSITORINPLACESTRUCT& job, const CBitmap& mask, const CRect& maskRect,
                    const CRect& area)
{
    CBitmap& work = *job.bitmap;
    const CBitmap* b = job.bitmapB;
    static const BYTE kClear[4] = { 0, 0, 0, 0 };
    for (LONG y = area.top; y < area.bottom; ++y) {
        const BYTE* h = mask.GetBits(CPoint(area.left - maskRect.left, y - maskRect.top));
        BYTE* q = work.GetBits(CPoint(area.left - job.extent.left, y - job.extent.top));
        const bool rowInB = y >= job.rectB.top && y < job.rectB.bottom;
        const BYTE* rowB = b && rowInB ? b->GetBits(CPoint(0, y - job.extentB.top)) : nullptr;
        for (LONG x = area.left; x < area.right; ++x, ++h, q += 4) {
            const BYTE* m =
                rowB && x >= job.rectB.left && x < job.rectB.right ? rowB + 4 * (x - job.extentB.left) : kClear;
            const int cover = *h;
            if (cover == 0)
                continue;
            if (cover == 255) {
                q[0] = m[0], q[1] = m[1], q[2] = m[2], q[3] = m[3];
                continue;
            }
            const int o = q[3], ma = m[3];
            // Without this skip w + v below would be 0 and the colour 0 / 0.
            if (ma == 0 && o == 0)
                continue;
            if (ma == 255 && o == 255) {
                for (int c = 0; c < 3; ++c) {
                    // Both opaque, so alpha stays 255 and integers do: 200 and 100 at cover 128
                    // give w = 38200, and (38200 + 149 + 128) >> 8 = 150.
                    const int w = q[c] * (255 - cover) + m[c] * cover;
                    q[c] = BYTE((w + (w >> 8) + 128) >> 8);
                }
                continue;
            }
            // Colours are weighted by alpha as well as cover, so a transparent side lends none:
            // opaque A under clear B at cover 128 keeps its colour while its alpha falls to 127.
            const int v = (255 - cover) * o;
            const int w = ma * cover;
            for (int c = 0; c < 3; ++c)
                q[c] = BYTE(std::lround((double(v) * q[c] + double(w) * m[c]) / double(w + v)));
            q[3] = BYTE(((w + v) + ((w + v) >> 8) + 128) >> 8);
        }
    }
}

} // namespace QuarnAV::Compositors

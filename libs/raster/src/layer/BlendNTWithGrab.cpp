/*
 * Cross-fades two bitmaps into a third, with an 8-bit mask choosing the share of each at every
 * pixel. All sizes must match, as must the depths of the three pictures, and these checks come
 * before any write, so a false return leaves the destination as it was.
 */
#include <Raster/BlendNTWithGrab.h>

namespace Raster {

bool BlendNTWithGrab(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& first, const Kernel::CBaseBitmap& second,
                     const Kernel::CBaseBitmap& mask)
{
    const LONG width = dst.Width(), height = dst.Height(), bits = dst.GetBitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    for (const Kernel::CBaseBitmap* other : { &first, &second })
        if (other->Width() != width || other->Height() != height || other->GetBitsPerPixel() != bits ||
            !other->GetBits())
            return false;
    if (mask.Width() != width || mask.Height() != height || mask.GetBitsPerPixel() != 8 || !mask.GetBits() ||
        !dst.GetBits())
        return false;
    const LONG bytes = bits / 8;
    for (LONG y = 0; y < height; ++y) {
        BYTE* out = dst.GetBits(CPoint(0, y));
        const BYTE* a = first.GetBits(CPoint(0, y));
        const BYTE* b = second.GetBits(CPoint(0, y));
        const BYTE* m = mask.GetBits(CPoint(0, y));
        // Mask 0 gives the first picture and 255 the second; values 100 and 200 at mask 128 give
        // (12700 + 25600 + 127) / 255 = 150. The fourth byte of 32-bit pixels is blended like the
        // others.
        for (LONG x = 0; x < width; ++x, ++m)
            for (LONG c = 0; c < bytes; ++c, ++out, ++a, ++b)
                *out = BYTE((*a * (255 - *m) + *b * *m + 127) / 255);
    }
    return true;
}

} // namespace Raster

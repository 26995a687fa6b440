// Splitting the bytes of 24- and 32-bit pixels into 8-bit bitmaps, one per byte,
// and putting them back.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace Raster {

class CConverter
{
public:
    // Each channel bitmap receives byte c of the source rectangle's pixels, at
    // (0, 0); a channel bitmap without pixels is first made 8-bit of the
    // rectangle's size, one with pixels must be at least that size. False when
    // the source is not 24-bit (RGB) or 32-bit (RGBA), the rectangle reaches
    // outside it, or a channel cannot be made.
    static bool Extract_RGB(Kernel::CBaseBitmap* channels[3], const Kernel::CBaseBitmap* source, const CRect& rect);
    static bool Extract_RGBA(Kernel::CBaseBitmap* channels[4], const Kernel::CBaseBitmap* source, const CRect& rect);
    // Writes the rectangle of the channels (in channel coordinates) into the
    // destination's bytes with its top-left at the point, both clipped to the
    // bitmaps. RGB writes three bytes of each pixel and leaves the fourth.
    static bool Combine_RGB(Kernel::CBaseBitmap* destination, Kernel::CBaseBitmap* const channels[3], const CRect& rect,
                            CPoint point);
    static bool Combine_RGBA(Kernel::CBaseBitmap* destination, Kernel::CBaseBitmap* const channels[4],
                             const CRect& rect, CPoint point);
};

} // namespace Raster

/*
 * Splits a rectangle of interleaved pixels into 8-bit planes, one per byte of the pixel, and
 * weaves such planes back together. The public methods only fix the channel count at 3 or 4 and
 * hand over to Extract or Combine. Plane c takes byte c in memory order, so splitting and
 * recombining puts bytes back in their places. Extract refuses a rectangle that leaves the source,
 * whereas Combine clips.
 */
#include "Raster/Converter.h"

namespace Raster {

namespace {

// Right and bottom are exclusive; an empty rectangle passes, an inverted one does not.
bool Inside(const Kernel::CBaseBitmap& bitmap, const CRect& rect)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= bitmap.Width() && rect.bottom <= bitmap.Height() &&
           rect.left <= rect.right && rect.top <= rect.bottom;
}

bool Extract(Kernel::CBaseBitmap* const* channels, int count, const Kernel::CBaseBitmap* source, const CRect& rect)
{
    if (!source || !source->GetBits() || source->GetBitsPerPixel() != count * 8 || !Inside(*source, rect))
        return false;
    for (int c = 0; c < count; ++c) {
        Kernel::CBaseBitmap* channel = channels[c];
        if (!channel)
            return false;
        // A plane without pixels is created at the rectangle's size; an existing one is reused if
        // large enough and filled from its top-left.
        if (!channel->GetBits() &&
            !channel->Create(rect.Width(), rect.Height(), 8, source->GetColourOrder(), Kernel::Origin_TopDown))
            return false;
        if (!channel->GetBits() || channel->GetBitsPerPixel() != 8 || channel->Width() < rect.Width() ||
            channel->Height() < rect.Height())
            return false;
    }
    for (LONG y = 0; y < rect.Height(); ++y) {
        const BYTE* pixel = source->GetBits(CPoint(rect.left, rect.top + y));
        BYTE* rows[4];
        for (int c = 0; c < count; ++c)
            rows[c] = channels[c]->GetBits(CPoint(0, y));
        for (LONG x = 0; x < rect.Width(); ++x, pixel += count)
            for (int c = 0; c < count; ++c)
                rows[c][x] = pixel[c];
    }
    return true;
}

bool Combine(Kernel::CBaseBitmap* destination, Kernel::CBaseBitmap* const* channels, int count, const CRect& rect,
             CPoint point)
{
    if (!destination || !destination->GetBits())
        return false;
    // The destination may have more bytes per pixel than there are planes: three planes into 32
    // bits leave the fourth byte as it was.
    const int n = destination->GetBitsPerPixel() / 8;
    if (n < count)
        return false;
    // Clip the rectangle to every channel and its landing place to the destination.
    CRect from = rect;
    for (int c = 0; c < count; ++c) {
        if (!channels[c] || !channels[c]->GetBits() || channels[c]->GetBitsPerPixel() != 8)
            return false;
        CRect whole(0, 0, channels[c]->Width(), channels[c]->Height());
        from.IntersectRect(&from, &whole);
    }
    // Point is where rect's own corner lands, so whatever clipping removed at the left or top
    // shifts the landing place: rect.left -2 with point.x 10 starts writing at 12.
    CRect to(point + (from.TopLeft() - rect.TopLeft()), from.Size());
    CRect destWhole(0, 0, destination->Width(), destination->Height());
    CRect landed;
    if (!landed.IntersectRect(&to, &destWhole))
        return true;
    // Skips the plane pixels that fall before the destination's edge: landing at x = -3 moves the
    // reading start 3 columns right.
    from.OffsetRect(landed.TopLeft() - to.TopLeft());
    for (LONG y = 0; y < landed.Height(); ++y) {
        BYTE* pixel = destination->GetBits(CPoint(landed.left, landed.top + y));
        const BYTE* rows[4];
        for (int c = 0; c < count; ++c)
            rows[c] = channels[c]->GetBits(CPoint(from.left, from.top + y));
        for (LONG x = 0; x < landed.Width(); ++x, pixel += n)
            for (int c = 0; c < count; ++c)
                pixel[c] = rows[c][x];
    }
    return true;
}

} // namespace

bool CConverter::Extract_RGB(Kernel::CBaseBitmap* channels[3], const Kernel::CBaseBitmap* source, const CRect& rect)
{
    return Extract(channels, 3, source, rect);
}

bool CConverter::Extract_RGBA(Kernel::CBaseBitmap* channels[4], const Kernel::CBaseBitmap* source, const CRect& rect)
{
    return Extract(channels, 4, source, rect);
}

bool CConverter::Combine_RGB(Kernel::CBaseBitmap* destination, Kernel::CBaseBitmap* const channels[3],
                             const CRect& rect, CPoint point)
{
    return Combine(destination, channels, 3, rect, point);
}

bool CConverter::Combine_RGBA(Kernel::CBaseBitmap* destination, Kernel::CBaseBitmap* const channels[4],
                              const CRect& rect, CPoint point)
{
    return Combine(destination, channels, 4, rect, point);
}

} // namespace Raster

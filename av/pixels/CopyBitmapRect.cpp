/*
 * Clips the rectangle to the source, shifts it, clips it again to the destination, and then walks
 * the destination's rows. Walking all rows, not just the covered ones, lets clearRest zero the
 * rows above and below as well as the row ends.
 */
#include "pixels/CopyBitmapRect.h"

#include <cstring>

namespace QuarnAV::Cmd {

bool CopyBitmapRect(Kernel::CBaseBitmap& destination, const Kernel::CBaseBitmap& source, const CRect& sourceRect,
                    LONG dx, LONG dy, bool clearRest)
{
    if (destination.GetBitsPerPixel() != source.GetBitsPerPixel() || destination.GetBitsPerPixel() < 8)
        return false;
    if (!destination.GetBits() || !source.GetBits())
        return false;

    CRect from;
    from.IntersectRect(sourceRect, CRect(0, 0, source.Width(), source.Height()));
    CRect to(from);
    to.OffsetRect(dx, dy);
    to.IntersectRect(to, CRect(0, 0, destination.Width(), destination.Height()));

    const LONG bytesPerPixel = destination.GetBytesPerPixel();
    const LONG rowBytes = destination.GetBytesPerScanline();
    for (LONG y = 0; y < destination.Height(); ++y) {
        BYTE* row = destination.GetBits(CPoint(0, y));
        if (to.IsRectEmpty() || y < to.top || y >= to.bottom) {
            if (clearRest)
                std::memset(row, 0, size_t(rowBytes));
            continue;
        }
        const LONG left = to.left * bytesPerPixel;
        const LONG width = to.Width() * bytesPerPixel;
        if (clearRest) {
            std::memset(row, 0, size_t(left));
            std::memset(row + left + width, 0, size_t(rowBytes - left - width));
        }
        // Subtracting the shift finds the source pixel after clipping: a landing position clipped
        // from -5 to 0 with dx = -5 reads column 5. memcpy requires that the two byte ranges do
        // not overlap.
        std::memcpy(row + left, source.GetBits(CPoint(to.left - dx, y - dy)), size_t(width));
    }
    return true;
}

} // namespace QuarnAV::Cmd

/*
 * Scales and blends in one pass: for each target pixel it finds the nearest source pixel by
 * fixed-point steps, picks the square's colour and mixes the two by alpha. The checks all come
 * before the first write.
 */
#include "engine/bitmaps/BlendCheckerboard.h"

namespace QuarnAV::Cmd {

bool BlendCheckerboard(Kernel::CBaseBitmap& target, COLORREF first, COLORREF second,
                       const Kernel::CBaseBitmap& source, const CRect& sourceRect)
{
    if (target.GetBitsPerPixel() != 24 || source.GetBitsPerPixel() != 32 || !target.GetBits() || !source.GetBits())
        return false;
    CRect inside = sourceRect;
    inside &= CRect(0, 0, source.Width(), source.Height());
    // Intersecting with the picture changes a rectangle that sticks out, so inequality means it
    // was not wholly inside.
    if (sourceRect.IsRectEmpty() || inside != sourceRect)
        return false;
    const LONG width = target.Width(), height = target.Height();
    // Nothing to fill counts as success, and leaving here keeps the divisions below from dividing
    // by zero.
    if (width <= 0 || height <= 0)
        return true;

    // Source steps per target pixel in 14.18 fixed point.
    const LONGLONG stepX = (LONGLONG(sourceRect.Width()) << 18) / width;
    const LONGLONG stepY = (LONGLONG(sourceRect.Height()) << 18) / height;
    // Stored blue first to match the byte order of the pixels.
    const BYTE colours[2][3] = {
        { GetBValue(first), GetGValue(first), GetRValue(first) },
        { GetBValue(second), GetGValue(second), GetRValue(second) },
    };
    for (LONG y = 0; y < height; ++y) {
        const LONG sy = sourceRect.top + LONG((y * stepY) >> 18);
        BYTE* out = target.GetBits(CPoint(0, y));
        const BYTE* row = source.GetBits(CPoint(0, sy));
        for (LONG x = 0; x < width; ++x, out += 3) {
            // Going from 100 to 200 pixels the step is 131072, so x = 3 reads source column 1.
            // Steps round down, so the last column stays inside the rectangle.
            const LONG sx = sourceRect.left + LONG((x * stepX) >> 18);
            const BYTE* pixel = row + 4 * sx;
            const BYTE* background = colours[((x ^ y) >> 3) & 1];
            const BYTE alpha = pixel[3];
            for (int c = 0; c < 3; ++c)
                out[c] = BlendChannel(background[c], pixel[c], alpha);
        }
    }
    return true;
}

} // namespace QuarnAV::Cmd

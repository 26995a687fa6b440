/*
 * Fills areas of a bitmap with plain values, mostly by clipping to the bitmap and writing row by
 * row. An area wholly outside becomes an empty rectangle, so nothing is written. FillColourRect
 * instead passes its rectangle to the raster library as a polygon, and FillChequerboard covers the
 * whole bitmap.
 */
#include "pixels/FillRoutines.h"

#include <Raster/TextureBase.h>

#include <algorithm>
#include <cstring>

namespace QuarnAV::Cmd::Video {

CRect ClipToBitmap(const Kernel::CBaseBitmap& bitmap, const CRect& rect)
{
    CRect clipped;
    // Height can be negative, so its absolute value gives the row count.
    clipped.IntersectRect(rect, CRect(0, 0, bitmap.Width(), std::abs(bitmap.Height())));
    return clipped;
}

void FillSolid(Kernel::CBaseBitmap& bitmap, LONG x, LONG y, LONG width, LONG rows, COLORREF colour)
{
    const CRect area = ClipToBitmap(bitmap, CRect(x, y, x + width, y + rows));
    if (area.IsRectEmpty() || !bitmap.GetBits())
        return;
    if (bitmap.GetBitsPerPixel() == 32) {
        bitmap.Clear(colour, &area);
        return;
    }
    if (bitmap.GetBitsPerPixel() != 24)
        return;
    const BYTE pixel[3] = { BYTE(colour & 0xFF), BYTE((colour >> 8) & 0xFF), BYTE((colour >> 16) & 0xFF) };
    for (LONG r = area.top; r < area.bottom; ++r) {
        BYTE* d = bitmap.GetBits(CPoint(area.left, r));
        for (LONG i = 0; i < area.Width(); ++i, d += 3)
            std::memcpy(d, pixel, 3);
    }
}

void FillOutside(Kernel::CBaseBitmap& bitmap, const CRect& outer, DWORD value, const CRect& inner)
{
    if (bitmap.GetBitsPerPixel() != 32 || !bitmap.GetBits())
        return;
    const CRect area = ClipToBitmap(bitmap, outer);
    CRect hole;
    hole.IntersectRect(area, inner);
    for (LONG r = area.top; r < area.bottom; ++r) {
        BYTE* d = bitmap.GetBits(CPoint(area.left, r));
        for (LONG x = area.left; x < area.right; ++x, d += 4) {
            // The inner rectangle is overwritten with 0, not left alone. PtInRect excludes the
            // right and bottom edges, so an inner rectangle from 2 to 5 clears columns 2, 3 and 4.
            const DWORD v = hole.PtInRect(CPoint(x, r)) ? 0 : value;
            d[0] = BYTE(v);
            d[1] = BYTE(v >> 8);
            d[2] = BYTE(v >> 16);
            d[3] = BYTE(v >> 24);
        }
    }
}

// The colour bytes stay as they are and are not rescaled to the new alpha.
void FillAlpha(Kernel::CBaseBitmap& bitmap, const CRect& rect, BYTE alpha)
{
    if (bitmap.GetBitsPerPixel() != 32 || !bitmap.GetBits())
        return;
    const CRect area = ClipToBitmap(bitmap, rect);
    for (LONG r = area.top; r < area.bottom; ++r) {
        BYTE* d = bitmap.GetBits(CPoint(area.left, r));
        for (LONG x = area.left; x < area.right; ++x, d += 4)
            d[3] = alpha;
    }
}

void FillColourRect(Kernel::CBaseBitmap& bitmap, const CRect& rect, DWORD colour)
{
    if (rect.IsRectEmpty() || !bitmap.GetBits())
        return;
    // Bytes become levels from 0 to 1 in the order blue, green, red, alpha, so 255 gives 1.0.
    const float levels[4] = { float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                              float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f };
    // The corners run round the rectangle from the top left; x and y must keep the same order or
    // the polygon would cross itself.
    const double x[4] = { double(rect.left), double(rect.right), double(rect.right), double(rect.left) };
    const double y[4] = { double(rect.top), double(rect.top), double(rect.bottom), double(rect.bottom) };
    Texture::CTextureBase::CreateTexturer(levels)->FillPolygon(bitmap, x, y, 4);
}

void FillChequerboard(Kernel::CBaseBitmap& bitmap, COLORREF first, COLORREF second, LONG mask)
{
    if (bitmap.GetBitsPerPixel() != 32 || !bitmap.GetBits())
        return;
    // Red moves from the low byte to the third byte in memory, where 32-bit pixels keep it:
    // 0x0000FF is stored as 0, 0, 255, 255.
    const BYTE a[4] = { BYTE(first >> 16), BYTE(first >> 8), BYTE(first), 255 };
    const BYTE b[4] = { BYTE(second >> 16), BYTE(second >> 8), BYTE(second), 255 };
    for (LONG y = 0; y < std::abs(bitmap.Height()); ++y) {
        BYTE* d = bitmap.GetBits(CPoint(0, y));
        // With mask 8 the squares are 8 pixels wide: (8, 0) gives 8 and takes second, (8, 8) gives
        // 0 and takes first.
        for (LONG x = 0; x < bitmap.Width(); ++x, d += 4)
            std::memcpy(d, ((x ^ y) & mask) != 0 ? b : a, 4);
    }
}

} // namespace QuarnAV::Cmd::Video

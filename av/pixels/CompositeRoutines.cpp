/*
 * Writes colour and opacity from two pixel sources into 32-bit bitmaps, row by row. For each row a
 * column range is narrowed by what the bitmaps, the mask and both sources cover, and only then are
 * row pointers taken and stepped along. ColourPlusAlpha stores the bytes as they come, while
 * CompositeFill blends them over a background. Unsuitable depths, missing pixels or an absent
 * source make either function return without writing.
 */
#include "pixels/CompositeRoutines.h"

#include "pixels/FillRoutines.h"
#include "pixels/RowRoutines.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Cmd::Video {

namespace {

// Halves round up and the clamp comes before the cast: 127.5 gives 128, -3 gives 0 and 300 gives
// 255.
BYTE RoundByte(double v)
{
    return BYTE(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

} // namespace

// The colour is not multiplied by the alpha. Pixels outside the common coverage keep their old
// bytes.
void ColourPlusAlpha(Kernel::CBaseBitmap& dst, const CPixelSource& colour, const CPixelSource& alpha)
{
    if (colour.IsNone() || alpha.IsNone() || dst.GetBitsPerPixel() != 32 || !dst.GetBits())
        return;
    const LONG width = dst.Width(), height = std::abs(dst.Height());
    const LONG colourStep = colour.GetPixelStep(), alphaStep = alpha.GetPixelStep();
    for (LONG y = 0; y < height; ++y) {
        LONG first = 0, last = width;
        // Both calls work on the same pair, so what remains is the overlap of the two sources; an
        // empty overlap skips the row.
        colour.CoveredColumns(y, first, last);
        alpha.CoveredColumns(y, first, last);
        if (first >= last)
            continue;
        BYTE* d = dst.GetBits(CPoint(first, y));
        const BYTE* c = colour.At(first, y);
        const BYTE* a = alpha.At(first, y);
        for (LONG x = first; x < last; ++x, d += 4, c += colourStep, a += alphaStep) {
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = *a;
        }
    }
}

void CompositeFill(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& background, const Kernel::CBaseBitmap& mask,
                   const CRect& rect, const CPoint& maskOrigin, const CPixelSource& colour, const CPixelSource& alpha,
                   bool keepAlpha)
{
    if (colour.IsNone() || alpha.IsNone() || dst.GetBitsPerPixel() != 32 || background.GetBitsPerPixel() != 32
        || mask.GetBitsPerPixel() != 8 || !dst.GetBits() || !background.GetBits() || !mask.GetBits())
        return;
    // The area is in bitmap coordinates, but sources and mask are addressed by offsets from rect's
    // own corner, even when that corner is clipped away. With rect.left at -5 the area starts at 0
    // and the first offset is 5, so the picture does not shift.
    const CRect area = ClipToBitmap(dst, ClipToBitmap(background, rect));
    const LONG maskWidth = mask.Width(), maskHeight = std::abs(mask.Height());
    const LONG colourStep = colour.GetPixelStep(), alphaStep = alpha.GetPixelStep();
    for (LONG y = area.top; y < area.bottom; ++y) {
        const LONG sy = y - rect.top;
        const LONG my = maskOrigin.y + sy;
        if (my < 0 || my >= maskHeight)
            continue;
        // The row's columns (offsets in the rectangle) that the mask and both sources cover.
        LONG first = std::max(area.left - rect.left, -maskOrigin.x);
        // With maskOrigin.x at -3 and a mask 10 wide, offsets 3 to 12 are covered.
        LONG last = std::min(area.right - rect.left, maskWidth - maskOrigin.x);
        colour.CoveredColumns(sy, first, last);
        alpha.CoveredColumns(sy, first, last);
        if (first >= last)
            continue;
        // Rows are read through pointers: a pixel's address is one step on from the last.
        const BYTE* maskRow = mask.GetBits(CPoint(maskOrigin.x + first, my));
        const BYTE* colourRow = colour.At(first, sy);
        const BYTE* alphaRow = alpha.At(first, sy);
        const BYTE* backRow = background.GetBits(CPoint(rect.left + first, y));
        BYTE* dstRow = dst.GetBits(CPoint(rect.left + first, y));
        for (LONG i = 0; i < last - first; ++i) {
            const int c = maskRow[i];
            const int h = alphaRow[i * alphaStep];
            // Rounded division by 255 without a divide: 255 and 255 give 255, 255 and 128 give
            // 128.
            const int l = ((c * h) / 256 + c * h + 128) >> 8;
            // When the destination is a separate bitmap, a skipped pixel keeps the destination's
            // own value; the background is not copied in.
            if (l == 0)
                continue;
            const BYTE* s = colourRow + i * colourStep;
            const BYTE* b = backRow + 4 * i;
            BYTE* d = dstRow + 4 * i;
            const int backAlpha = b[3];
            // With keepAlpha a clear background takes the colour but its alpha stays 0.
            if (l == 255 || backAlpha == 0) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = BYTE(keepAlpha ? backAlpha : l);
                continue;
            }
            if (backAlpha == 255) {
                for (int k = 0; k < 3; ++k)
                    d[k] = BYTE(Div255(b[k] * (255 - l) + s[k] * l));
                d[3] = 255;
                continue;
            }
            // Partly clear background. With background 100 at alpha 128, source 200 and l = 128, a
            // is about 0.752. The weighted sum 125.4 divided by a gives colour 167, and the alpha
            // becomes 192. Dividing by a turns the weighted sum back into straight colour.
            const double o = backAlpha / 255.0, weight = l / 255.0;
            const double a = keepAlpha ? o : o + weight * (1.0 - o);
            double mixed[3];
            for (int k = 0; k < 3; ++k) {
                const double back = keepAlpha ? b[k] : b[k] * o;
                mixed[k] = weight * s[k] + (1.0 - weight) * back;
                if (!keepAlpha && a > 0.00196)
                    mixed[k] /= a;
            }
            for (int k = 0; k < 3; ++k)
                d[k] = RoundByte(mixed[k]);
            d[3] = keepAlpha ? BYTE(backAlpha) : RoundByte(a * 255.0);
        }
    }
}

} // namespace QuarnAV::Cmd::Video

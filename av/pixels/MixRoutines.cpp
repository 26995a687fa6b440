/*
 * Adds, mixes and masks one bitmap into another with integer weights. The functions that take a
 * double convert it once to fixed point, with 15 fraction bits for plain byte rows and 8 for alpha
 * sums and Mix24, and then work row by row. Accumulate adds to what is there, so weighted images
 * can be summed over several calls, whereas the mixing functions replace the destination with a
 * blend. The row loops do no clipping: the rectangles must lie inside the bitmaps.
 */
#include "pixels/MixRoutines.h"

#include "pixels/RowRoutines.h"
#include "pixels/VideoMath.h"

#include <Kernel/ProcessorFeatures.h>
#include <Raster/Texture.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QuarnAV::Cmd::Video {

namespace {

bool Usable(const Kernel::CBaseBitmap& b)
{
    return b.GetBits() != nullptr;
}

// floor(a / 2^bits) for negative a too.
inline LONGLONG FloorShift(LONGLONG a, int bits)
{
    return a >> bits;
}

} // namespace

// 1.0 becomes 32768 and 0.5 becomes 16384. The value is not clamped, so negative weights and
// weights above 1 pass through.
LONG WeightToFixed15(double weight)
{
    return RoundHalfUp(weight * 32768.0);
}

LONG WeightToFixed8(double weight)
{
    return RoundHalfUp(weight * 256.0);
}

// The sum carries six extra fraction bits until the final rounding. With dst 100, src 200 and
// weight 16384, both terms are 6400, and (12800 + 32) >> 6 gives 200. Results saturate at 0 and
// 255, so a negative weight subtracts. The 64-bit product leaves room for weights above 2, which
// would overflow 32 bits.
void AccumulateRows(BYTE* dst, const BYTE* src, LONG weight, LONG count)
{
    for (LONG i = 0; i < count; ++i) {
        const LONGLONG v = (LONGLONG(dst[i]) * 64 + FloorShift(LONGLONG(src[i]) * 128 * weight, 16) + 32) >> 6;
        dst[i] = BYTE(std::clamp<LONGLONG>(v, 0, 255));
    }
}

// Sums straight-alpha pixels by weighting each colour with its alpha. k is the summed alpha times
// 256, and e the matching colour sum. Adding 200 at alpha 255 and weight 128 to a clear pixel
// gives k = 32640 and e = 6528000, so colour 200 at alpha 128.
void AccumulateAlphaRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows,
                         const Kernel::CBaseBitmap& src, LONG weight, LONG sx, LONG sy)
{
    if (!Usable(dst) || !Usable(src) || dst.GetBitsPerPixel() != 32 ||
        (src.GetBitsPerPixel() != 32 && src.GetBitsPerPixel() != 24))
        return;
    const bool srcAlpha = src.HasAlphaChannel();
    const LONG srcBytes = src.GetBytesPerPixel();
    for (LONG r = 0; r < rows; ++r) {
        BYTE* d = dst.GetBits(CPoint(x, y + r));
        const BYTE* s = src.GetBits(CPoint(sx, sy + r));
        for (LONG i = 0; i < width; ++i, d += 4, s += srcBytes) {
            const LONGLONG sa = srcAlpha ? s[3] : 255, ra = d[3];
            const LONGLONG k = LONGLONG(weight) * sa + ra * 256;
            // No alpha in total leaves the pixel as it is and keeps the division below from
            // dividing by zero.
            if (k <= 0)
                continue;
            LONGLONG e[3];
            for (int c = 0; c < 3; ++c) {
                e[c] = LONGLONG(weight) * s[c] * sa + LONGLONG(d[c]) * ra * 256;
                // 16646400 is 255 x 255 x 256, the sum for full colour at full alpha, so the bytes
                // made from it cannot exceed 255.
                if (e[c] > 16646399)
                    e[c] = 16646400;
                if (e[c] < 0)
                    e[c] = 0;
            }
            // 65152 is 254.5 x 256, the point from which the alpha would round to 255. From there
            // the pixel counts as opaque, and the colour is divided by 255 x 256 through shifts
            // instead of by k.
            if (k < 65152) {
                for (int c = 0; c < 3; ++c)
                    d[c] = BYTE(std::min<LONGLONG>(255, e[c] / k));
                d[3] = BYTE((k + 128) >> 8);
            } else {
                for (int c = 0; c < 3; ++c)
                    d[c] = BYTE((((e[c] + 128) >> 16) + ((e[c] + 128) >> 8) + 128) >> 8);
                d[3] = 255;
            }
        }
    }
}

void Accumulate(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
                double weight, LONG sx, LONG sy)
{
    if (!Usable(dst) || !Usable(src) || width <= 0)
        return;
    // The destination alone decides: with an alpha channel, colours are weighted by alpha;
    // otherwise all bytes, including a fourth one, are summed alike.
    if (dst.HasAlphaChannel()) {
        AccumulateAlphaRows(dst, x, y, width, rows, src, WeightToFixed8(weight), sx, sy);
        return;
    }
    const LONG w = WeightToFixed15(weight);
    const LONG count = width * dst.GetBytesPerPixel();
    if (dst.GetBitsPerPixel() == src.GetBitsPerPixel()) {
        for (LONG r = 0; r < rows; ++r)
            AccumulateRows(dst.GetBits(CPoint(x, y + r)), src.GetBits(CPoint(sx, sy + r)), w, count);
        return;
    }
    // Another depth is added as the row copy would convert it (24-bit pixels
    // count as opaque 32-bit ones).
    if (dst.GetBitsPerPixel() != 32 || src.GetBitsPerPixel() != 24)
        return;
    // One row buffer serves all rows; count is already four bytes a pixel here, as the destination
    // is 32-bit.
    std::vector<BYTE> row(static_cast<size_t>(count));
    for (LONG r = 0; r < rows; ++r) {
        const BYTE* s = src.GetBits(CPoint(sx, sy + r));
        for (LONG i = 0; i < width; ++i) {
            row[size_t(4 * i)] = s[3 * i];
            row[size_t(4 * i + 1)] = s[3 * i + 1];
            row[size_t(4 * i + 2)] = s[3 * i + 2];
            row[size_t(4 * i + 3)] = 255;
        }
        AccumulateRows(dst.GetBits(CPoint(x, y + r)), row.data(), w, count);
    }
}

// The weight is the share the destination keeps, unlike in AccumulateRows. With dst 100, src 200
// and weight 8192 (0.25) the result is 175; 32768 leaves dst unchanged and 0 copies src.
void MixRows(BYTE* dst, const BYTE* src, LONG weight, LONG count)
{
    for (LONG i = 0; i < count; ++i) {
        const LONGLONG v = src[i] + ((LONGLONG(dst[i] - src[i]) * weight + 16384) >> 15);
        dst[i] = BYTE(std::clamp<LONGLONG>(v, 0, 255));
    }
}

void MixInto(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
             double weight, LONG sx, LONG sy)
{
    if (!Usable(dst) || !Usable(src) || width <= 0 || dst.GetBitsPerPixel() != src.GetBitsPerPixel())
        return;
    const LONG w = WeightToFixed15(weight);
    const LONG count = width * dst.GetBytesPerPixel();
    for (LONG r = 0; r < rows; ++r)
        MixRows(dst.GetBits(CPoint(x, y + r)), src.GetBits(CPoint(sx, sy + r)), w, count);
}

// Here the weight is the source's share, the reverse of MixInto.
void Mix24(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src, LONG sx,
           LONG sy, double weight)
{
    if (!Usable(dst) || !Usable(src) || dst.GetBitsPerPixel() != 24 || src.GetBitsPerPixel() != 24)
        return;
    // With a held to 0..256 the two shares add up to 256, so the result stays within a byte and
    // needs no clamp of its own.
    const LONG a = std::clamp<LONG>(WeightToFixed8(weight), 0, 256);
    for (LONG r = 0; r < rows; ++r) {
        BYTE* d = dst.GetBits(CPoint(x, y + r));
        const BYTE* s = src.GetBits(CPoint(sx, sy + r));
        for (LONG i = 0; i < width * 3; ++i)
            d[i] = BYTE((a * s[i] + (256 - a) * d[i] + 128) >> 8);
    }
}

void MaskBlend(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
               LONG sx, LONG sy, const Kernel::CBaseBitmap& mask, LONG mx, LONG my)
{
    const LONG bpp = dst.GetBitsPerPixel();
    if (!Usable(dst) || !Usable(src) || !Usable(mask) || mask.GetBitsPerPixel() != 8 || src.GetBitsPerPixel() != bpp ||
        (bpp != 24 && bpp != 32))
        return;
    const LONG bytes = bpp / 8;
    for (LONG r = 0; r < rows; ++r) {
        BYTE* d = dst.GetBits(CPoint(x, y + r));
        const BYTE* s = src.GetBits(CPoint(sx, sy + r));
        const BYTE* m = mask.GetBits(CPoint(mx, my + r));
        for (LONG i = 0; i < width; ++i, d += bytes, s += bytes) {
            const int k = m[i];
            if (bytes == 3) {
                if (k == 0)
                    continue;
                // The sum equals s x k + d x (255 - k), so it is never negative even where s is
                // below d. With k = 51, d = 100 and s = 200 it is 30600, giving 120.
                for (int c = 0; c < 3; ++c)
                    d[c] = k == 255 ? s[c] : BYTE(Div255((s[c] - d[c]) * k + d[c] * 255));
            } else {
                // The fourth byte is blended like the colours, with no weighting of colour by
                // alpha.
                for (int c = 0; c < 4; ++c)
                    d[c] = BYTE(Div255(s[c] * k + d[c] * (255 - k)));
            }
        }
    }
}

void FlattenOntoBlack(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
                      LONG sx, LONG sy)
{
    const LONG bpp = dst.GetBitsPerPixel();
    if (!Usable(dst) || !Usable(src) || src.GetBitsPerPixel() != 32 || (bpp != 24 && bpp != 32) || width <= 0)
        return;
    // With SSE the raster library does the work, so a change to the loop below has no effect on
    // such processors.
    if (Kernel::IsSSEAvailable()) {
        Texture::BlendToBlack(dst, CPoint(x, y), src, CRect(sx, sy, sx + width, sy + rows));
        return;
    }
    const LONG bytes = bpp / 8;
    for (LONG r = 0; r < rows; ++r) {
        BYTE* d = dst.GetBits(CPoint(x, y + r));
        const BYTE* s = src.GetBits(CPoint(sx, sy + r));
        for (LONG i = 0; i < width; ++i, d += bytes, s += 4) {
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE(Div255(s[c] * s[3]));
            if (bytes == 4)
                d[3] = 255;
        }
    }
}

} // namespace QuarnAV::Cmd::Video

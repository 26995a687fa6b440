/*
 * Copies, averages and filters rows of 8-, 24- and 32-bit bitmaps; the filters treat each byte as
 * one sample, so only the copies depend on the pixel layout. The bitmap-level functions check the
 * depths, turn a distance in lines into a byte offset through the source's pitch, and choose a row
 * routine for each line. Where a filter's neighbours would leave the valid lines, a simpler
 * average or a copy takes over. A field is rebuilt in place by passing one bitmap as both source
 * and destination, reading kept lines and writing only the others.
 */
#include "pixels/RowRoutines.h"

#include <Kernel/ProcessorFeatures.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace QuarnAV::Cmd::Video {

namespace {

inline BYTE Clamp255(int v)
{
    return BYTE(std::clamp(v, 0, 255));
}

// Byte arithmetic holds only where each byte is a whole channel, so packed depths such as 16 bits
// are refused, as are bitmaps without pixels.
bool HasRows(const Kernel::CBaseBitmap& b)
{
    return b.GetBits() && (b.GetBitsPerPixel() == 8 || b.GetBitsPerPixel() == 24 || b.GetBitsPerPixel() == 32);
}

// The address of row y, pixel x, as the routines step through rows.
inline BYTE* Row(Kernel::CBaseBitmap& b, LONG x, LONG y)
{
    return b.GetBits(CPoint(x, y));
}
inline const BYTE* Row(const Kernel::CBaseBitmap& b, LONG x, LONG y)
{
    return b.GetBits(CPoint(x, y));
}

// Four pixels at a time as 32-bit words (little-endian: blue in the low byte).
inline uint32_t Load32(const BYTE* p)
{
    uint32_t v;
    // memcpy because 24-bit pixels put these words at addresses that need not be aligned.
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(BYTE* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// The last branch takes any remaining depth pair as 32 to 24 bits, so callers must pass equal
// depths or check with DepthsCopy first.
void CopyRow(BYTE* d, LONG dBytes, const BYTE* s, LONG sBytes, LONG width)
{
    if (dBytes == sBytes) {
        std::memmove(d, s, size_t(width) * size_t(dBytes));
    } else if (dBytes == 4 && sBytes == 3) {
        LONG i = 0;
        for (; i + 4 <= width; i += 4, d += 16, s += 12) {
            // Twelve bytes hold four pixels: w0 is B0 G0 R0 B1, w1 is G1 R1 B2 G2, w2 is R2 B3 G3
            // R3. Or-ing in 0xFF000000 sets alpha and also covers the next pixel's byte left on
            // top.
            const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
            Store32(d, w0 | 0xFF000000u);
            Store32(d + 4, (w0 >> 24) | (w1 << 8) | 0xFF000000u);
            Store32(d + 8, (w1 >> 16) | (w2 << 16) | 0xFF000000u);
            Store32(d + 12, (w2 >> 8) | 0xFF000000u);
        }
        for (; i < width; ++i, d += 4, s += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    } else {
        LONG i = 0;
        for (; i + 4 <= width; i += 4, d += 12, s += 16) {
            const uint32_t p0 = Load32(s), p1 = Load32(s + 4), p2 = Load32(s + 8), p3 = Load32(s + 12);
            // The reverse packing: each word is filled up with the first bytes of the next pixel,
            // and the masks and shifts push the alpha bytes out.
            Store32(d, (p0 & 0xFFFFFFu) | (p1 << 24));
            Store32(d + 4, ((p1 >> 8) & 0xFFFFu) | (p2 << 16));
            Store32(d + 8, ((p2 >> 16) & 0xFFu) | (p3 << 8));
        }
        for (; i < width; ++i, d += 3, s += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

bool DepthsCopy(LONG d, LONG s)
{
    return d == s || (d == 4 && s == 3) || (d == 3 && s == 4);
}

void MedianRowsPlain(BYTE* dst, const BYTE* m, LONG offset, LONG count)
{
    for (LONG i = 0; i < count; ++i) {
        const int a = m[i - offset], b = m[i], c = m[i + offset];
        // For 10, 200, 50: the smaller of the first two is 10, the larger, 200, is cut to 50 by
        // the third, and the larger of 10 and 50 is the median, 50.
        dst[i] = BYTE(std::max(std::min(a, b), std::min(std::max(a, b), c)));
    }
}

void MedianRowsSSE(BYTE* dst, const BYTE* m, LONG offset, LONG count)
{
    LONG i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i - offset));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i + offset));
        const __m128i median = _mm_max_epu8(_mm_min_epu8(a, b), _mm_min_epu8(_mm_max_epu8(a, b), c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), median);
    }
    // The last 0 to 15 bytes go through the plain loop, which uses the same formula, so both paths
    // give equal results.
    MedianRowsPlain(dst + i, m + i, offset, count - i);
}

} // namespace

int CopyRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
             const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep)
{
    if (width <= 0 || rows <= 0 || !HasRows(dst) || !HasRows(src))
        return 0;
    const LONG db = dst.GetBytesPerPixel(), sb = src.GetBytesPerPixel();
    // Checked before any row is touched, since CopyRow itself does not refuse a pair. The
    // rectangle is not clipped here; it must lie inside both bitmaps.
    if (!DepthsCopy(db, sb))
        return 0;
    for (LONG i = 0; i < rows; ++i)
        CopyRow(Row(dst, x, y + i * dstStep), db, Row(src, sx, sy + i * srcStep), sb, width);
    return rows;
}

void AverageRows(BYTE* dst, const BYTE* src, LONG offset, LONG count)
{
    for (LONG i = 0; i < count; ++i)
        dst[i] = BYTE((src[i] + src[i + offset] + 1) >> 1);
}

void CubicRows9(BYTE* dst, const BYTE* src, LONG offset, LONG count)
{
    for (LONG i = 0; i < count; ++i) {
        // The weights add up to 16, so flat areas keep their value. Inner samples of 250 between
        // outer zeros give 281, which is why the result is clamped.
        const int v = 9 * (src[i] + src[i + offset]) - src[i - offset] - src[i + 2 * offset];
        dst[i] = Clamp255((v + 8) >> 4);
    }
}

void CubicRows5(BYTE* dst, const BYTE* src, LONG offset, LONG count)
{
    for (LONG i = 0; i < count; ++i) {
        // The outer rows count for 1/8 here instead of 1/16, which sharpens more: inner samples of
        // 120 between outer ones of 80 give 130, where CubicRows9 gives 125.
        const int v = 5 * (src[i] + src[i + offset]) - src[i - offset] - src[i + 2 * offset];
        dst[i] = Clamp255((v + 4) >> 3);
    }
}

void MedianRows(BYTE* dst, const BYTE* middle, LONG offset, LONG count)
{
    if (Kernel::IsSSEAvailable())
        MedianRowsSSE(dst, middle, offset, count);
    else
        MedianRowsPlain(dst, middle, offset, count);
}

void BlendFieldRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                    const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset)
{
    if (width <= 0 || !HasRows(dst) || !HasRows(src) || dst.GetBitsPerPixel() != src.GetBitsPerPixel())
        return;
    const LONG count = width * dst.GetBytesPerPixel();
    const LONG offset = lineOffset * src.GetRowByteInc();
    // Reads lineOffset rows past each source row without a range check: three rows from 0 at step
    // 2 with lineOffset 1 read down to row 5.
    for (LONG i = 0; i < rows; ++i)
        AverageRows(Row(dst, x, y + i * dstStep), Row(src, sx, sy + i * srcStep), offset, count);
}

void MedianFieldRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                     const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset, LONG first,
                     LONG last)
{
    if (width <= 0 || !HasRows(dst) || !HasRows(src) || dst.GetBitsPerPixel() != src.GetBitsPerPixel())
        return;
    const LONG bytes = dst.GetBytesPerPixel();
    const LONG count = width * bytes;
    const LONG offset = lineOffset * src.GetRowByteInc();
    // An empty range falls back to row first instead of a row before it.
    const LONG lastValid = std::max(first, last - 1);
    for (LONG i = 0; i < rows; ++i) {
        const LONG line = sy + i * srcStep;
        BYTE* d = Row(dst, x, y + i * dstStep);
        if (line < first + lineOffset)
            CopyRow(d, bytes, Row(src, sx, std::max(line, first)), bytes, width);
        else if (line < last - lineOffset)
            MedianRows(d, Row(src, sx, line), offset, count);
        else
            CopyRow(d, bytes, Row(src, sx, lastValid), bytes, width);
    }
}

void InterpolateRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                     const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset,
                     ScanlineInterpolation kind, LONG first, LONG last)
{
    if (width <= 0 || !HasRows(dst) || !HasRows(src) || dst.GetBitsPerPixel() != src.GetBitsPerPixel())
        return;
    if (last < 0)
        last = std::abs(src.Height());
    // The clamp in copy needs a non-empty range; with last at or below first its bounds would be
    // reversed.
    if (last <= first)
        return;
    const LONG bytes = dst.GetBytesPerPixel();
    const LONG count = width * bytes;
    // A distance of 0 would average a row with itself, so at least one line is used.
    const LONG d = std::max<LONG>(1, lineOffset);
    const LONG offset = d * src.GetRowByteInc();
    for (LONG i = 0; i < rows; ++i) {
        const LONG line = sy + i * srcStep;
        BYTE* out = Row(dst, x, y + i * dstStep);
        auto copy = [&](LONG from) { CopyRow(out, bytes, Row(src, sx, std::clamp(from, first, last - 1)), bytes, width); };
        if (line < first || line >= last) {
            copy(line);
            continue;
        }
        const bool hasNext = line + d < last;
        switch (kind) {
        case Scanline_Linear:
            if (hasNext)
                AverageRows(out, Row(src, sx, line), offset, count);
            else
                copy(line);
            break;
        case Scanline_Cubic:
        case Scanline_SharpCubic:
            if (!hasNext)
                copy(line);
            else if (line - d < first || line + 2 * d >= last)
                AverageRows(out, Row(src, sx, line), offset, count);
            else if (kind == Scanline_Cubic)
                CubicRows9(out, Row(src, sx, line), offset, count);
            else
                CubicRows5(out, Row(src, sx, line), offset, count);
            break;
        default:
            copy(line);
            break;
        }
    }
}

void InterpolateFieldLines(Kernel::CBaseBitmap& bitmap, LONG x, LONG width, LONG top, LONG rows, LONG keptOffset,
                           ScanlineInterpolation kind)
{
    const LONG firstKept = top + keptOffset;
    const LONG end = top + rows;
    if (rows <= 0 || firstKept >= end)
        return;
    // The last line of the kept parity inside the area: rows 0 to 9 give 8 for keptOffset 0 and 9
    // for keptOffset 1.
    const LONG lastKept = firstKept + ((end - 1 - firstKept) / 2) * 2;
    for (LONG missing = top + 1 - keptOffset; missing < end; missing += 2) {
        // Only keptOffset 1 gets here, for the top line. Later lines use the kept line just above
        // as source and a distance of 2, so they read only kept lines and the order of rebuilding
        // does not matter.
        if (missing < firstKept)
            CopyRows(bitmap, x, missing, width, 1, 1, bitmap, x, firstKept, 1);
        else
            InterpolateRows(bitmap, x, missing, width, 1, 1, bitmap, x, missing - 1, 1, 2, kind, firstKept,
                            lastKept + 1);
    }
}

void InterpolateOtherField(Kernel::CBaseBitmap& bitmap, LONG field, ScanlineInterpolation kind)
{
    // Any other value breaks the alternation: 2 would start the rebuilt lines at -1, above the
    // picture.
    if (field != 0 && field != 1)
        return;
    InterpolateFieldLines(bitmap, 0, bitmap.Width(), 0, std::abs(bitmap.Height()), field, kind);
}

} // namespace QuarnAV::Cmd::Video

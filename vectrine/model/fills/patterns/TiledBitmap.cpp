/*
 * Paints by walking the target and looking up the source: the placing map is inverted, so that a
 * target pixel yields the spot in the bitmap it shows. Those spots are fixed-point, 1024 units to
 * a source pixel, and TileAxis keeps them inside one cycle. Positions and steps are reduced before
 * the pixel loop, which then only adds and wraps. FitRectToAspect stands apart and is plain
 * rectangle arithmetic.
 */
#include "model/fills/patterns/TiledBitmap.h"

#include "model/base/FloatAffine.h"

#include <Kernel/BaseBitmap.h>

#include <cmath>
#include <cstdint>

namespace {

// A fixed-point coordinate kept inside one period of the tile (twice the
// period for mirrored tiling, folded back when read). Steps within a period
// need one wrap; longer ones (a strongly shrunk tile) take a remainder.
struct TileAxis
{
    // A side of 4 gives 4095, and 4095 >> 10 is 3, so even the furthest folded position still
    // lands on the last pixel.
    int64_t period;  // one fixed-point unit short of the bitmap's side
    int64_t cycle;   // period, or twice it when mirrored
    bool mirrored;

    int64_t Reduce(int64_t p) const
    {
        if (p >= cycle) {
            p -= cycle;
            if (p >= cycle)
                p %= cycle;
        } else if (p < 0) {
            // With a cycle of 4095, -5 becomes 4090 and -5000 becomes 3190. An exact multiple must
            // give 0, since adding the cycle to it would leave the range.
            p += cycle;
            if (p < 0)
                p = p % cycle + (p % cycle ? cycle : 0);
        }
        return p;
    }
    // A position inside the cycle as a position in the bitmap.
    int64_t Fold(int64_t p) const { return mirrored && p > period ? 2 * period - p : p; }
};

int64_t Fixed(float value)
{
    // The range is tested before the cast, because converting a NaN or an outsized double to an
    // integer is undefined. A value of 1.5 becomes 1536.
    const double scaled = double(value) * 1024.0;
    // Coefficients past this are not a usable map.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e15)
        return 0;
    return int64_t(scaled);
}

} // namespace

void RenderTiledBitmap(Kernel::CBaseBitmap* target, const Kernel::CBaseBitmap* source, const CPoint& p0,
                       const CPoint& p1, const CPoint& p2, bool inverted)
{
    if (!target || !source || !target->GetBits() || !source->GetBits())
        return;
    const LONG width = source->Width(), height = source->Height();
    const LONG targetBits = target->GetBitsPerPixel();
    const bool colour = targetBits == 32;
    const LONG sourceBytes = source->GetBytesPerPixel();
    if (width < 1 || height < 1 || sourceBytes < (colour ? 3 : 1) || (!colour && targetBits != 8))
        return;
    // Source rows are counted in stored order, so a bottom-up bitmap has the picture's top edge at
    // its height instead of 0.
    const float g = source->IsBottomUp() ? float(height) : 0.0f;
    FloatAffine map;
    if (!map.SetFromAxes(width / 2.0f, height / 2.0f, float(width), g, p0, p1, p2) || !map.Invert())
        return;

    const int64_t ax = Fixed(map.a), bx = Fixed(map.b), cx = Fixed(map.c), dx = Fixed(map.d);
    const int64_t ex = Fixed(map.e), fx = Fixed(map.f);
    const TileAxis ux { int64_t(width) * 1024 - 1, (int64_t(width) * 1024 - 1) * (inverted ? 2 : 1), inverted };
    const TileAxis uy { int64_t(height) * 1024 - 1, (int64_t(height) * 1024 - 1) * (inverted ? 2 : 1), inverted };
    if (ux.period < 1 || uy.period < 1)
        return;

    const CRect clip = target->GetClipRect() & CRect(0, 0, target->Width(), target->Height());
    if (clip.IsRectEmpty())
        return;
    const BYTE* sourceBits = source->GetBits();
    const int64_t sourceRow = source->GetBytesPerScanline();
    const int64_t sourceEnd = sourceRow * height;
    const bool swap = colour && source->GetColourOrder() != target->GetColourOrder();
    // Steps lie in 0..cycle-1, so a sum needs at most one subtraction to wrap. A step of -1024 in
    // a cycle of 4095 becomes 3071: from 1024 it reaches 4095, which wraps to 0, one pixel back.
    const int64_t stepX = ux.Reduce(ax), stepY = uy.Reduce(bx);

    int64_t rowX = ux.Reduce(ax * clip.left + cx * clip.top + ex);
    int64_t rowY = uy.Reduce(bx * clip.left + dx * clip.top + fx);
    const int64_t rowStepX = ux.Reduce(cx), rowStepY = uy.Reduce(dx);
    const LONG targetBytes = colour ? 4 : 1;
    for (LONG y = clip.top; y < clip.bottom; ++y) {
        BYTE* out = target->GetBits(CPoint(clip.left, y));
        int64_t x = rowX, yy = rowY;
        for (LONG i = clip.left; i < clip.right; ++i, out += targetBytes) {
            const int64_t column = ux.Fold(x) >> 10, row = uy.Fold(yy) >> 10;
            const int64_t offset = row * sourceRow + column * sourceBytes;
            // Out of the source only through arithmetic gone wrong: stop.
            if (offset < 0 || offset + sourceBytes > sourceEnd || column >= width)
                return;
            const BYTE* in = sourceBits + offset;
            if (colour) {
                out[0] = swap ? in[2] : in[0];
                out[1] = in[1];
                out[2] = swap ? in[0] : in[2];
            } else {
                out[0] = in[0];
            }
            x = ux.Reduce(x + stepX);
            yy = uy.Reduce(yy + stepY);
        }
        // The row's start moves by its own step and not from where the pixel loop ended, so the
        // next row begins at clip.left again.
        rowX = ux.Reduce(rowX + rowStepX);
        rowY = uy.Reduce(rowY + rowStepY);
    }
}

void FitRectToAspect(CRect& result, const CRect& rect, const CSize& size)
{
    result = rect;
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The width that the full height would need. A 100 x 50 rectangle with size 4:1 gives 200, too
    // wide, so the height shrinks to 25; with 1:1 it gives 50, and 25 is left free on either side.
    const int e = MulDiv(rect.bottom - rect.top, size.cx, size.cy);
    if (rect.right - rect.left < e) {
        const int f = MulDiv(rect.right - rect.left, size.cy, size.cx);
        result.top += (rect.bottom - rect.top - f) / 2;
        result.bottom = result.top + f;
    } else {
        result.left += (rect.right - rect.left - e) / 2;
        result.right = result.left + e;
    }
}

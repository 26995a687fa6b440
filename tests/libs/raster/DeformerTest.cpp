// The deformer's bilinear warp against a plain reference: each destination
// pixel centre mapped through the whole matrix, four taps weighted in double
// precision, premultiplied, transparent outside the source rectangle.
#include "RasterTestBitmap.h"

#include <Raster/Deformer.h>

#include <Q2DLtPlanar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using RasterTest::CTestBitmap;
using RasterTest::Pixel;

// Works out one destination pixel independently of CDeformer. rect must lie inside src, since it
// is the only guard on the reads. With keepAlpha the result carries straight colour and alpha;
// without it the pixel is laid onto black and made opaque.
Pixel Reference(const CTestBitmap& src, const CRect& rect, const Q2DMatrix3x3& m, LONG x, LONG y, bool keepAlpha)
{
    // Samples sit at pixel centres, so half a pixel is added before mapping and taken off after.
    // Under an identity matrix x = 3 maps to 3.5 and back to 3.0, which puts all the weight on
    // pixel 3.
    double sx = x + 0.5, sy = y + 0.5;
    m.Map(sx, sy);
    const double fx = sx - 0.5, fy = sy - 0.5;
    // floor, not a plain cast, keeps the weights within 0..1 left of the origin: fx = -0.25 gives
    // x0 = -1 with weights 0.25 and 0.75.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double wx[2] = { 1 - (fx - x0), fx - x0 }, wy[2] = { 1 - (fy - y0), fy - y0 };
    double sum[4] = { 0, 0, 0, 0 };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // A tap outside the rectangle adds nothing and the other weights are not scaled up, so
            // alpha fades at the border.
            if (!rect.PtInRect(CPoint(x0 + i, y0 + j)))
                continue;
            Pixel p = src.At(x0 + i, y0 + j);
            if (src.GetPixelFormat() == Kernel::PixelFormat_32)
                p[3] = 255;  // the fourth byte is not alpha
            const double w = wx[i] * wy[j];
            // Weighting colour by alpha keeps a clear tap's colour out of the result. Half of an
            // opaque 200 and half of a clear pixel sum to 25500 over 127.5, which is still 200.
            for (int c = 0; c < 3; ++c)
                sum[c] += w * (p[size_t(c)] * p[3]);
            sum[3] += w * p[3];
        }
    const double a = std::clamp(sum[3], 0.0, 255.0);
    Pixel out { 0, 0, 0, 0 };
    // Alpha below 0.5 would round to 0, so the whole pixel stays zero; this also avoids dividing
    // by zero.
    if (a >= 0.5) {
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] = int(std::lround(std::clamp(sum[c] / a, 0.0, 255.0)));
        out[3] = int(std::lround(a));
    }
    if (!keepAlpha) {
        for (int c = 0; c < 3; ++c) {
            // Integer form of dividing by 255. The comparison is exact, so the rounding matters:
            // 200 x 128 = 25600 gives (100 + 25600 + 128) >> 8 = 100.
            const int v = out[size_t(c)] * out[3];
            out[size_t(c)] = ((v >> 8) + v + 128) >> 8;
        }
        out[3] = 255;
    }
    return out;
}

struct WarpCase {
    const char* name;
    Q2DMatrix3x3 dstToSrc;
    Kernel::PixelFormat srcFormat, dstFormat;
    bool push32;
};

TEST(Deformer, BilinearWarpMatchesThePlainReferenceToTheBit)
{
    // A perspective that reaches past every edge of the source, an enlarging
    // affine map, and a shrinking one; alpha and opaque sources; a
    // destination without alpha that takes the samples onto black.
    const WarpCase cases[] = {
        { "perspective", Q2DMatrix3x3(0.9, 0.25, -6, -0.1, 1.1, -4, 0.0021, 0.0013, 0.92), Kernel::PixelFormat_32Alpha,
          Kernel::PixelFormat_32Alpha, true },
        { "enlarging", Q2DMatrix3x3(0.37, 0.05, 1.3, -0.02, 0.41, 2.7), Kernel::PixelFormat_32, Kernel::PixelFormat_32Alpha,
          true },
        { "shrinking onto black", Q2DMatrix3x3(1.7, 0.3, -3, 0.2, 1.9, 5), Kernel::PixelFormat_32Alpha,
          Kernel::PixelFormat_24, false },
    };
    for (const WarpCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestBitmap src(53, 41, c.srcFormat);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> byte(0, 255);
        // A pixel in five is clear but still has random colour, which would show up if colour were
        // not weighted by alpha.
        for (LONG y = 0; y < 41; ++y)
            for (LONG x = 0; x < 53; ++x)
                src.Set(x, y, { byte(random), byte(random), byte(random), (x * 7 + y) % 5 == 0 ? 0 : byte(random) });
        // Leaves a margin of random pixels around the rectangle, so a tap taken from beyond it
        // changes the result.
        const CRect rect(2, 1, 50, 39);
        CTestBitmap dst(70, 60, c.dstFormat);
        const Q2DLtPlanar mapping(c.dstToSrc);
        Raster::CDeformer deformer;
        deformer.PushTransform(mapping);
        deformer.PushResampleOption(Raster::Resample_Bilinear);
        if (c.push32)
            deformer.PushBitsPerPixel(32);
        ASSERT_TRUE(deformer.Apply(dst, src, rect, CRect(0, 0, 70, 60)));
        int mismatches = 0;
        for (LONG y = 0; y < 60; ++y)
            for (LONG x = 0; x < 70; ++x) {
                Pixel want = Reference(src, rect, c.dstToSrc, x, y, c.push32 || c.dstFormat != Kernel::PixelFormat_24);
                if (c.dstFormat == Kernel::PixelFormat_24)
                    want[3] = 255;
                mismatches += dst.At(x, y) != want;
                // The count stays at 1 over the matching pixels that follow the first mismatch,
                // hence the second test.
                if (mismatches == 1 && dst.At(x, y) != want)
                    ADD_FAILURE() << "first at " << x << "," << y;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace

// The pixel routines: rounding, row copies between depths and directions, the
// line filters at the edges of the valid range, weighted sums in wide
// arithmetic, mixes and masks that stay inside their rows, and fills.
#include "VideoTestFrames.h"

#include "pixels/FillRoutines.h"
#include "pixels/MixRoutines.h"
#include "pixels/RowRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VideoTest;

TEST(PixelRoutines, Div255IsTheRoundedQuotient)
{
    EXPECT_EQ(Div255(65025), 255);
    EXPECT_EQ(Div255(127), 0);
    EXPECT_EQ(Div255(128), 1);
    // Never more than one from the rounded quotient, and within 0 .. 255.
    for (int v = 0; v <= 65025; ++v) {
        ASSERT_LE(std::abs(Div255(v) - int(std::floor(v / 255.0 + 0.5))), 1) << v;
        ASSERT_LE(Div255(v), 255) << v;
    }
}

TEST(PixelRoutines, CubicRowsClampBothWays)
{
    const LONG offset = 4;
    struct Case {
        BYTE lines[4];
        int nine, five;
    } cases[] = {
        { { 0, 255, 255, 0 }, 255, 255 },     // 287 and 319 clamped
        { { 255, 0, 0, 255 }, 0, 0 },         // negative clamped
        { { 10, 20, 30, 40 }, 25, 25 },       // a ramp stays a ramp
        { { 100, 100, 100, 100 }, 100, 100 },
    };
    for (const Case& c : cases) {
        // Three bytes a line, one spare so that counts not of whole pixels show.
        BYTE rows[4 * offset];
        for (int line = 0; line < 4; ++line)
            std::fill_n(rows + line * offset, offset, c.lines[line]);
        BYTE out9[3] = {}, out5[3] = {};
        CubicRows9(out9, rows + offset, offset, 3);
        CubicRows5(out5, rows + offset, offset, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out9[i], c.nine) << int(c.lines[0]);
            EXPECT_EQ(out5[i], c.five) << int(c.lines[0]);
        }
    }
    BYTE avg[2];
    const BYTE pair[4] = { 1, 254, 2, 255 };
    AverageRows(avg, pair, 2, 2);
    EXPECT_EQ(avg[0], 2);
    EXPECT_EQ(avg[1], 255);
}

TEST(PixelRoutines, CopyRowsBetweenDepthsAndDirections)
{
    CBitmapPtr rgb = MakeBitmap(3, 4, Kernel::PixelFormat_24);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 3; ++x)
            Set(*rgb, x, y, Coded(x, y));
    // 24 to 32 bits, bottom-up destination, every other source row.
    CBitmapPtr rgba = MakeBitmap(3, 2, Kernel::PixelFormat_32Alpha, false);
    EXPECT_EQ(CopyRows(*rgba, 0, 0, 3, 1, 2, *rgb, 0, 1, 2), 2);
    EXPECT_EQ(At(*rgba, 2, 0), Coded(2, 1));
    EXPECT_EQ(At(*rgba, 1, 1), Coded(1, 3));
    // 32 to 24 bits drops alpha; a negative step walks upwards.
    CBitmapPtr back = MakeBitmap(3, 4, Kernel::PixelFormat_24);
    EXPECT_EQ(CopyRows(*back, 0, 3, 3, -1, 2, *rgba, 0, 0, 1), 2);
    EXPECT_EQ(At(*back, 0, 3), (Pixel { 0, 1, 200, -1 }));
    EXPECT_EQ(At(*back, 0, 2), (Pixel { 0, 3, 200, -1 }));
    // Longer rows go four pixels at a time, and their ends one by one: every
    // pixel of 11 comes through 24 to 32 bits (alpha 255) and back.
    CBitmapPtr wide = MakeBitmap(11, 1, Kernel::PixelFormat_24), deep = MakeBitmap(11, 1, Kernel::PixelFormat_32Alpha);
    CBitmapPtr again = MakeBitmap(11, 1, Kernel::PixelFormat_24);
    for (LONG x = 0; x < 11; ++x)
        Set(*wide, x, 0, Coded(3 * x + 7, x));
    EXPECT_EQ(CopyRows(*deep, 0, 0, 11, 1, 1, *wide, 0, 0, 1), 1);
    EXPECT_EQ(CopyRows(*again, 0, 0, 11, 1, 1, *deep, 0, 0, 1), 1);
    for (LONG x = 0; x < 11; ++x) {
        EXPECT_EQ(At(*deep, x, 0), Coded(3 * x + 7, x)) << x;
        Pixel rgbOnly = Coded(3 * x + 7, x);
        rgbOnly[3] = -1;
        EXPECT_EQ(At(*again, x, 0), rgbOnly) << x;
    }
    // Other depth pairs and empty copies do nothing.
    CBitmapPtr grey = MakeBitmap(3, 4, Kernel::PixelFormat_8);
    EXPECT_EQ(CopyRows(*grey, 0, 0, 3, 1, 4, *rgb, 0, 0, 1), 0);
    EXPECT_EQ(CopyRows(*rgb, 0, 0, 0, 1, 4, *rgb, 0, 0, 1), 0);
    EXPECT_EQ(CopyRows(*rgb, 0, 0, 3, 1, 0, *rgb, 0, 0, 1), 0);
}

TEST(PixelRoutines, MedianRowsAgreeWithAndWithoutSSE)
{
    const LONG count = 37; // two vector blocks and a tail
    BYTE rows[3 * count];
    for (LONG i = 0; i < 3 * count; ++i)
        rows[i] = BYTE((i * 97 + 13) % 256);
    ForBothSSEAnswers([&](bool sse) {
        BYTE out[count] = {};
        MedianRows(out, rows + count, count, count);
        for (LONG i = 0; i < count; ++i) {
            BYTE three[3] = { rows[i], rows[count + i], rows[2 * count + i] };
            std::sort(three, three + 3);
            ASSERT_EQ(out[i], three[1]) << "byte " << i << " sse " << sse;
        }
    });
}

TEST(PixelRoutines, InterpolateRowsAtTheEdgesOfTheValidRange)
{
    // One column, lines 0..7 holding 0, 10, 20, ... 70; kept lines are the even ones.
    CBitmapPtr src = MakeBitmap(1, 8, Kernel::PixelFormat_24);
    for (LONG y = 0; y < 8; ++y)
        Set(*src, 0, y, { int(10 * y), 0, 0, -1 });
    auto line = [&](ScanlineInterpolation kind, LONG from, LONG first, LONG last) {
        CBitmapPtr dst = MakeBitmap(1, 1, Kernel::PixelFormat_24);
        InterpolateRows(*dst, 0, 0, 1, 1, 1, *src, 0, from, 1, 2, kind, first, last);
        return At(*dst, 0, 0)[0];
    };
    struct Case {
        ScanlineInterpolation kind;
        LONG from;
        int expected;
    } cases[] = {
        { Scanline_Nearest, 4, 40 },
        { Scanline_Linear, 2, 30 },     // (20 + 40 + 1) >> 1
        { Scanline_Linear, 6, 60 },     // the last kept line has no next: copied
        { Scanline_Cubic, 0, 10 },      // no line above: averaged
        { Scanline_Cubic, 2, 30 },      // cubic of 0, 20, 40, 60 on a ramp
        { Scanline_Cubic, 4, 50 },      // too near the end for four taps: averaged
        { Scanline_SharpCubic, 2, 30 },
        { Scanline_Linear, 9, 60 },     // beyond the range: the nearest valid line
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.kind, c.from, 0, 7), c.expected) << int(c.kind) << " from " << c.from;

    // The other field rebuilt in place from the even lines.
    CBitmapPtr frame = MakeBitmap(2, 6, Kernel::PixelFormat_24);
    for (LONG y = 0; y < 6; y += 2)
        for (LONG x = 0; x < 2; ++x)
            Set(*frame, x, y, { int(20 * y), 0, 0, -1 });
    InterpolateOtherField(*frame, 0, Scanline_Linear);
    EXPECT_EQ(At(*frame, 1, 1)[0], 20);
    EXPECT_EQ(At(*frame, 0, 3)[0], 60);
    EXPECT_EQ(At(*frame, 0, 5)[0], 80);
}

TEST(PixelRoutines, AccumulateRowsInWideArithmetic)
{
    auto accumulate = [](int d, int s, double weight) {
        BYTE dst = BYTE(d);
        const BYTE src = BYTE(s);
        AccumulateRows(&dst, &src, WeightToFixed15(weight), 1);
        return int(dst);
    };
    struct Case {
        int d, s;
        double weight;
        int expected;
    } cases[] = {
        { 0, 200, 0.5, 100 },
        { 100, 200, 0.5, 200 },
        // A weight of 1 does not fit 16 bits; the sum is still exact.
        { 0, 200, 1.0, 200 },
        { 10, 200, 1.0, 210 },
        // Beyond the top it saturates once, below zero too.
        { 100, 200, 1.5, 255 },
        { 100, 200, -0.25, 50 },
        { 10, 200, -0.25, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(accumulate(c.d, c.s, c.weight), c.expected) << c.d << " + " << c.s << " x " << c.weight;
    EXPECT_EQ(WeightToFixed15(0.5), 16384);
    EXPECT_EQ(WeightToFixed15(1.0), 32768);
    EXPECT_EQ(WeightToFixed8(-0.25), -64);
}

TEST(PixelRoutines, AccumulateAlphaWeighsColoursByAlpha)
{
    CBitmapPtr dst = MakeBitmap(2, 1, Kernel::PixelFormat_32Alpha);
    CBitmapPtr src = MakeBitmap(2, 1, Kernel::PixelFormat_32Alpha);
    Set(*src, 0, 0, { 200, 100, 0, 255 });
    Set(*src, 1, 0, { 200, 100, 0, 0 });
    Accumulate(*dst, 0, 0, 2, 1, *src, 0.5, 0, 0);
    // Half of an opaque pixel onto clear: its colour at alpha 128.
    EXPECT_EQ(At(*dst, 0, 0), (Pixel { 200, 100, 0, 128 }));
    // A clear source adds nothing, and a clear result stays as it was.
    EXPECT_EQ(At(*dst, 1, 0), (Pixel { 0, 0, 0, 0 }));
    Set(*src, 0, 0, { 0, 0, 200, 255 });
    Accumulate(*dst, 0, 0, 1, 1, *src, 0.5, 0, 0);
    // Two halves: the mean colour, opaque.
    EXPECT_EQ(At(*dst, 0, 0), (Pixel { 100, 50, 100, 255 }));
}

TEST(PixelRoutines, MixesAndMasksStayInsideTheirRows)
{
    for (LONG width : { 1, 2, 5 }) {
        CBitmapPtr dst = MakeBitmap(width, 2, Kernel::PixelFormat_24);
        CBitmapPtr src = MakeBitmap(width, 2, Kernel::PixelFormat_24);
        CBitmapPtr mask = MakeBitmap(width, 2, Kernel::PixelFormat_8);
        const LONG rowBytes = dst->GetBytesPerScanline();
        // Mark everything past the pixels of each row (the padding).
        for (LONG y = 0; y < 2; ++y) {
            BYTE* row = dst->GetBits(CPoint(0, y));
            std::fill(row + 3 * width, row + rowBytes, BYTE(0xAB));
            for (LONG x = 0; x < width; ++x) {
                Set(*dst, x, y, { 0, 100, 200, -1 });
                Set(*src, x, y, { 200, 100, 0, -1 });
                Set(*mask, x, y, { x == 0 ? 0 : 128, 0, 0, -1 });
            }
        }
        Mix24(*dst, 0, 0, width, 1, *src, 0, 0, 0.25);
        // Every pixel alike: (64 s + 192 d + 128) >> 8.
        for (LONG x = 0; x < width; ++x)
            EXPECT_EQ(At(*dst, x, 0), (Pixel { 50, 100, 150, -1 })) << width;
        MaskBlend(*dst, 0, 1, width, 1, *src, 0, 1, *mask, 0, 1);
        EXPECT_EQ(At(*dst, 0, 1), (Pixel { 0, 100, 200, -1 }));
        if (width > 1) {
            EXPECT_EQ(At(*dst, width - 1, 1), (Pixel { 100, 100, 100, -1 }));
        }
        for (LONG y = 0; y < 2; ++y) {
            const BYTE* row = dst->GetBits(CPoint(0, y));
            for (LONG i = 3 * width; i < rowBytes; ++i)
                EXPECT_EQ(row[i], 0xAB) << "width " << width << " row " << y;
        }
    }
    // Four bytes a pixel: every byte, alpha included, mixed by the mask.
    CBitmapPtr dst = MakeBitmap(1, 1, Kernel::PixelFormat_32Alpha);
    CBitmapPtr src = MakeBitmap(1, 1, Kernel::PixelFormat_32Alpha);
    CBitmapPtr mask = MakeBitmap(1, 1, Kernel::PixelFormat_8);
    Set(*src, 0, 0, { 255, 255, 255, 255 });
    Set(*mask, 0, 0, { 255, 0, 0, 0 });
    MaskBlend(*dst, 0, 0, 1, 1, *src, 0, 0, *mask, 0, 0);
    EXPECT_EQ(At(*dst, 0, 0), (Pixel { 255, 255, 255, 255 }));

    BYTE mixed[2] = { 100, 0 };
    const BYTE from[2] = { 200, 255 };
    MixRows(mixed, from, 16384, 2);
    EXPECT_EQ(mixed[0], 150);
    EXPECT_EQ(mixed[1], 128);
}

TEST(PixelRoutines, FillSolidFillsEveryPixelOfEveryWidth)
{
    for (LONG width = 1; width <= 5; ++width) {
        CBitmapPtr rgb = MakeBitmap(7, 3, Kernel::PixelFormat_24);
        FillSolid(*rgb, 1, 1, width, 2, RGB(10, 20, 30));
        for (LONG y = 0; y < 3; ++y)
            for (LONG x = 0; x < 7; ++x) {
                const bool inside = y >= 1 && x >= 1 && x < 1 + width;
                EXPECT_EQ(At(*rgb, x, y), inside ? (Pixel { 10, 20, 30, -1 }) : (Pixel { 0, 0, 0, -1 }))
                    << "width " << width << " at " << x << "," << y;
            }
    }
    CBitmapPtr rgba = MakeBitmap(3, 3, Kernel::PixelFormat_32Alpha);
    FillOutside(*rgba, CRect(0, 0, 3, 3), 0x80112233, CRect(1, 1, 2, 2));
    EXPECT_EQ(At(*rgba, 0, 0), (Pixel { 0x33, 0x22, 0x11, 0x80 }));
    EXPECT_EQ(At(*rgba, 1, 1), (Pixel { 0, 0, 0, 0 }));
}

TEST(PixelRoutines, FlattenOntoBlackWithAndWithoutSSE)
{
    CBitmapPtr src = MakeBitmap(2, 1, Kernel::PixelFormat_32Alpha);
    Set(*src, 0, 0, { 255, 100, 10, 128 });
    Set(*src, 1, 0, { 90, 90, 90, 255 });
    ForBothSSEAnswers([&](bool sse) {
        CBitmapPtr rgb = MakeBitmap(2, 1, Kernel::PixelFormat_24);
        CBitmapPtr rgba = MakeBitmap(2, 1, Kernel::PixelFormat_32Opaque);
        FlattenOntoBlack(*rgb, 0, 0, 2, 1, *src, 0, 0);
        FlattenOntoBlack(*rgba, 0, 0, 2, 1, *src, 0, 0);
        EXPECT_EQ(At(*rgb, 0, 0), (Pixel { 128, 50, 5, -1 })) << sse;
        EXPECT_EQ(At(*rgb, 1, 0), (Pixel { 90, 90, 90, -1 })) << sse;
        EXPECT_EQ(At(*rgba, 0, 0), (Pixel { 128, 50, 5, 255 })) << sse;
    });
}

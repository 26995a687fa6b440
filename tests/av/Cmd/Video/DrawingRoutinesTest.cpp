// The drawing context's fills and composites: rectangles of one colour through
// the raster texturer, chequerboards, pixel sources and the composite of a
// colour over a background under a coverage mask.
#include "VideoTestFrames.h"

#include "pixels/CompositeRoutines.h"
#include "pixels/FillRoutines.h"
#include "pixels/PixelSource.h"

#include <gtest/gtest.h>

using namespace VideoTest;

// The rectangle's right and bottom edges are exclusive: columns 2 to 4 and rows 1 to 3 are filled.
// Rows are addressed from the top in both bitmap directions, so one expectation serves both.
TEST(DrawingFills, ColourRectanglesFillExactlyTheirPixels)
{
    for (Kernel::PixelFormat format : { Kernel::PixelFormat_32Alpha, Kernel::PixelFormat_24 }) {
        for (bool topDown : { true, false }) {
            CBitmapPtr bitmap = MakeBitmap(8, 6, format, topDown);
            FillColourRect(*bitmap, CRect(2, 1, 5, 4), 0x80302010);
            for (LONG y = 0; y < 6; ++y)
                for (LONG x = 0; x < 8; ++x) {
                    const bool inside = x >= 2 && x < 5 && y >= 1 && y < 4;
                    // The colour 0x80302010 has alpha in its top byte and blue in its lowest, the
                    // reverse of the order in a Pixel.
                    const Pixel expected = inside ? Pixel { 0x10, 0x20, 0x30, 0x80 } : Pixel { 0, 0, 0, 0 };
                    Pixel got = At(*bitmap, x, y);
                    // Three bytes a pixel hold no alpha, so the fourth value is made equal and
                    // drops out of the comparison.
                    if (format == Kernel::PixelFormat_24)
                        got[3] = expected[3];
                    EXPECT_EQ(got, expected) << x << "," << y << " top-down " << topDown;
                }
        }
    }
}

TEST(DrawingFills, ChequerboardsFollowTheSquareMask)
{
    // Neither side is a multiple of 8, so the squares at the right and bottom edges are cut.
    CBitmapPtr bitmap = MakeBitmap(20, 10, Kernel::PixelFormat_32Alpha);
    FillChequerboard(*bitmap, RGB(255, 0, 0), RGB(0, 0, 255), 8);
    struct Case {
        LONG x, y;
        bool second;
    };
    // A pixel takes the second colour when x / 8 + y / 8, in whole numbers, is odd: (19, 9) gives
    // 2 + 1 = 3, the second, and (8, 8) gives 1 + 1 = 2, the first.
    const Case cases[] = { { 0, 0, false }, { 7, 7, false }, { 8, 0, true }, { 0, 8, true }, { 8, 8, false },
                           { 19, 9, true }, { 15, 2, true } };
    for (const Case& c : cases) {
        // RGB() carries no alpha, yet the squares come out opaque. Its red is the third byte of a
        // Pixel, hence 255 there for the first colour.
        const Pixel expected = c.second ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 255, 255 };
        EXPECT_EQ(At(*bitmap, c.x, c.y), expected) << c.x << "," << c.y;
    }
}

TEST(PixelSources, ConstantsDrawnPicturesAndNothing)
{
    const CPixelSource none;
    EXPECT_TRUE(none.IsNone());
    EXPECT_FALSE(none.Covers(0, 0));

    const CPixelSource level = CPixelSource::Constant(200);
    // A step of 0 keeps a reader on the same value from pixel to pixel, which is how a constant
    // covers positions without limit.
    EXPECT_EQ(level.GetPixelStep(), 0);
    EXPECT_EQ(*level.At(3, 7), 200);
    EXPECT_TRUE(level.Covers(1000, 1000));
    // A copy reads its own constant.
    const CPixelSource copy = level;
    EXPECT_EQ(*copy.At(0, 0), 200);

    CBitmapAllocator allocator;
    // The callback writes a run of n pixels beginning at column x, so a pixel's own column is x +
    // i. Pixel (3, 2) gets 10 x 3 + 2 = 32.
    const CPixelSource levels = CPixelSource::DrawLevels(CSize(4, 3), allocator, [](int x, int y, int n, BYTE* out) {
        for (int i = 0; i < n; ++i)
            out[i] = BYTE(10 * (x + i) + y);
    });
    ASSERT_FALSE(levels.IsNone());
    EXPECT_EQ(levels.GetPixelStep(), 1);
    EXPECT_EQ(*levels.At(3, 2), 32);
    // Columns run from 0 to 3; the width itself is already outside.
    EXPECT_FALSE(levels.Covers(4, 0));
    const CPixelSource colours = CPixelSource::DrawColours(CSize(2, 2), allocator, [](int, int y, int n, DWORD* out) {
        // Row 1, column 1 gives red y + 1 = 2 and blue i + 1 = 2 under an alpha of 255, read back
        // below as bytes 2, 0 and 3.
        for (int i = 0; i < n; ++i)
            out[i] = 0xFF000000u | DWORD(y + 1) << 16 | DWORD(i + 1);
    });
    ASSERT_FALSE(colours.IsNone());
    EXPECT_EQ(colours.At(1, 1)[0], 2);
    EXPECT_EQ(colours.At(1, 1)[2], 2);
    EXPECT_EQ(colours.At(1, 1)[3], 255);
    // A size without pixels yields a source that is none instead of an empty picture.
    EXPECT_TRUE(CPixelSource::DrawLevels(CSize(0, 3), allocator, [](int, int, int, BYTE*) {}).IsNone());
}

TEST(PixelSources, ColourPlusAlphaTakesTheColourOfOneAndTheAlphaOfTheOther)
{
    CBitmapPtr bitmap = MakeBitmap(3, 2, Kernel::PixelFormat_32Alpha);
    CBitmapAllocator allocator;
    const CPixelSource alpha = CPixelSource::DrawLevels(CSize(3, 2), allocator, [](int x, int y, int n, BYTE* out) {
        for (int i = 0; i < n; ++i)
            out[i] = BYTE(50 * (x + i) + y);
    });
    // The constant's own top byte is 0, but alpha comes from the levels: at (2, 1) it is 50 x 2 +
    // 1 = 101.
    ColourPlusAlpha(*bitmap, CPixelSource::Constant(0x00112233), alpha);
    EXPECT_EQ(At(*bitmap, 2, 1), (Pixel { 0x33, 0x22, 0x11, 101 }));
    // Nothing when either is none.
    CBitmapPtr untouched = MakeBitmap(3, 2, Kernel::PixelFormat_32Alpha);
    ColourPlusAlpha(*untouched, CPixelSource(), alpha);
    ColourPlusAlpha(*untouched, CPixelSource::Constant(0x00112233), CPixelSource());
    EXPECT_EQ(At(*untouched, 0, 0), (Pixel { 0, 0, 0, 0 }));
}

TEST(PixelSources, CompositeFillWeighsColourByCoverageAndOpacity)
{
    // Coverage and opacity together make the level. With keepAlpha the colours mix by the level
    // alone, whatever the background's alpha: blue (100 x 127 + 200 x 128) / 255 = 150, where the
    // straight mix of the same pixels gives 166. Over a clear background the old colour has no
    // weight, so the 9s vanish.
    struct Case {
        const char* what;
        int coverage, opacity;
        Pixel background;
        bool keepAlpha;
        Pixel expected;
    };
    // The colour is blue 200, green 100, red 0.
    const Case cases[] = {
        { "no coverage leaves the pixel", 0, 255, { 1, 2, 3, 4 }, false, { 1, 2, 3, 4 } },
        { "full level copies", 255, 255, { 1, 2, 3, 4 }, false, { 200, 100, 0, 255 } },
        { "full level keeps the background's alpha", 255, 255, { 1, 2, 3, 4 }, true, { 200, 100, 0, 4 } },
        { "clear background takes the level as alpha", 255, 128, { 9, 9, 9, 0 }, false, { 200, 100, 0, 128 } },
        // l = 128: Div255(50 x 127 + 200 x 128) = 125.
        { "opaque background mixes", 255, 128, { 50, 50, 50, 255 }, false, { 125, 75, 25, 255 } },
        // o = 0.5, b = 128/255: alpha 0.5 + b/2; colours (b c + (1 - b) 0.5 bg) / alpha.
        { "half alpha mixes straight", 255, 128, { 100, 100, 100, 128 }, false, { 166, 100, 33, 192 } },
        { "half alpha kept", 255, 128, { 100, 100, 100, 128 }, true, { 150, 100, 50, 128 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmapPtr background = MakeBitmap(4, 4, Kernel::PixelFormat_32Alpha);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 4; ++x)
                Set(*background, x, y, c.background);
        // One byte is set and the rest stay 0, so exactly one pixel of the rectangle can change,
        // and a wrong mask offset would miss it.
        CBitmapPtr mask = MakeBitmap(6, 6, Kernel::PixelFormat_8);
        *mask->GetBits(CPoint(3, 4)) = BYTE(c.coverage);
        // Pixel (2, 3) of the rectangle from (1, 2) reads mask (2 + 1, 3 + 1).
        CompositeFill(*background, *background, *mask, CRect(1, 2, 4, 4), CPoint(2, 3),
                      CPixelSource::Constant(0x000064C8), CPixelSource::Constant(DWORD(c.opacity)), c.keepAlpha);
        const Pixel got = At(*background, 2, 3);
        // The tolerance of 1 leaves room for rounding: 166.7 may come out as 166 or 167.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[size_t(k)], c.expected[size_t(k)], 1) << k;
        // Mask bytes of 0 leave every other pixel.
        EXPECT_EQ(At(*background, 1, 2), c.background);
    }
}

// Regions of bitmaps, colour reduction with its dithering, and sharpening.
#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// An 8-bit bitmap from rows of '#' (255) and '.' (0).
IMGBITMAPHANDLE Levels(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and the others must be no
    // shorter.
    IMGBITMAPHANDLE bitmap;
    EXPECT_EQ(ImgCreateBitmap(&bitmap, LONG(rows[0].size()), LONG(rows.size()), 8), IMG_SUCCESS);
    for (LONG y = 0; y < bitmap.Height; ++y)
        for (LONG x = 0; x < bitmap.Width; ++x)
            ImgGetRow(&bitmap, y)[x] = rows[size_t(y)][size_t(x)] == '#' ? 255 : 0;
    return bitmap;
}

// Asks twice: a null buffer yields the number of rectangles, then a buffer of that size is filled.
// With none the second call is skipped, since an empty vector's pointer may be null and would read
// as another question for the count.
std::vector<RECT> Rects(const IMGBITMAPHANDLE& bitmap)
{
    UINT count = 0;
    EXPECT_EQ(ImgGetBitmapRegionRects(&bitmap, nullptr, &count), IMG_SUCCESS);
    std::vector<RECT> rects(count);
    if (count) {
        EXPECT_EQ(ImgGetBitmapRegionRects(&bitmap, rects.data(), &count), IMG_SUCCESS);
    }
    return rects;
}

// Joins the rectangles as (left,top,right,bottom), with right and bottom exclusive. One string
// compares order, count and values at once and prints readably on failure.
std::string Text(const std::vector<RECT>& rects)
{
    std::string text;
    for (const RECT& r : rects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ")";
    return text;
}

// A 24-bit bitmap of one colour (red, green, blue).
IMGBITMAPHANDLE Flat(LONG width, LONG height, BYTE r, BYTE g, BYTE b)
{
    IMGBITMAPHANDLE bitmap;
    EXPECT_EQ(ImgCreateBitmap(&bitmap, width, height, 24), IMG_SUCCESS);
    ImgFillBitmap(&bitmap, RGB(r, g, b));
    return bitmap;
}

// For reduced bitmaps, whose 8-bit pixels are indices into their own palette.
RGBQUAD ColourAt(const IMGBITMAPHANDLE& reduced, LONG x, LONG y)
{
    return reduced.Palette[ImgGetRow(&reduced, y)[x]];
}

// Each mask goes onto a 32-bit bitmap as a region, is read as rectangles and then turned back into
// a mask, so both directions are checked against the same picture.
TEST(RegionTest, MasksBecomeRegionsAndRectanglesBandByBand)
{
    const struct {
        std::vector<std::string> mask;
        UINT flags;
        const char* rects;
    } cases[] = {
        // Equal rows join into one band; a row of two runs gives two.
        { { ".##.", ".##.", "#..#" }, 0, "(1,0,3,2)(0,2,1,3)(3,2,4,3)" },
        // Dark pixels inside: the same mask turned about.
        { { ".##.", ".##.", "#..#" }, IMG_MASK_DARK, "(0,0,1,2)(3,0,4,2)(1,2,3,3)" },
        { { "....", "...." }, 0, "" },
        { { "####" }, 0, "(0,0,4,1)" },
    };
    for (const auto& c : cases) {
        IMGBITMAPHANDLE mask = Levels(c.mask);
        IMGBITMAPHANDLE bitmap;
        ASSERT_EQ(ImgCreateBitmap(&bitmap, mask.Width, mask.Height, 32), IMG_SUCCESS);
        EXPECT_FALSE(ImgBitmapHasRegion(&bitmap));
        ASSERT_EQ(ImgSetBitmapRegionMask(&bitmap, &mask, c.flags), IMG_SUCCESS);
        // This holds for the all-dark mask as well: an empty region yields no rectangles but still
        // counts as a region, unlike having none.
        EXPECT_TRUE(ImgBitmapHasRegion(&bitmap));
        EXPECT_EQ(Text(Rects(bitmap)), c.rects) << c.mask[0] << " flags " << c.flags;

        // The region back as a mask: 255 inside, 0 outside.
        IMGBITMAPHANDLE back;
        ASSERT_EQ(ImgCreateMaskFromBitmapRegion(&bitmap, &back), IMG_SUCCESS);
        // The inequality below works as an exclusive or. Without flags a 255 in the mask is
        // inside; with IMG_MASK_DARK the sense turns, so a 255 pixel must come back as 0.
        for (LONG y = 0; y < back.Height; ++y)
            for (LONG x = 0; x < back.Width; ++x)
                EXPECT_EQ(ImgGetRow(&back, y)[x], (ImgGetRow(&mask, y)[x] == 255) != (c.flags != 0) ? 255 : 0);
        ImgFreeBitmap(&back);
        ImgFreeBitmap(&mask);
        ImgFreeBitmap(&bitmap);
        // Freeing must also clear the region pointer, so a handle used again does not carry a
        // stale one.
        EXPECT_EQ(bitmap.Region, nullptr);
    }
}

TEST(RegionTest, CopiesCarryTheRegionAndAResizeDropsIt)
{
    // One pixel per row on a diagonal gives three rectangles, and a shift or a lost row shows at
    // once in their numbers.
    IMGBITMAPHANDLE mask = Levels({ "#...", ".#..", "..#." });
    IMGBITMAPHANDLE bitmap;
    ASSERT_EQ(ImgCreateBitmap(&bitmap, 4, 3, 32), IMG_SUCCESS);
    ASSERT_EQ(ImgSetBitmapRegionMask(&bitmap, &mask, 0), IMG_SUCCESS);

    IMGBITMAPHANDLE copy, part, grey;
    ASSERT_EQ(ImgCopyBitmap(&copy, &bitmap), IMG_SUCCESS);
    EXPECT_NE(copy.Region, bitmap.Region) << "a copy has its own region";
    EXPECT_EQ(Text(Rects(copy)), Text(Rects(bitmap)));
    // The arguments are left, top, width and height. Pixels (1, 1) and (2, 2) of the diagonal lie
    // in the cut and move to (0, 0) and (1, 1).
    ASSERT_EQ(ImgCopyBitmapRect(&part, &bitmap, 1, 1, 3, 2), IMG_SUCCESS);
    EXPECT_EQ(Text(Rects(part)), "(0,0,1,1)(1,1,2,2)") << "cut with the pixels";
    ASSERT_EQ(ImgConvertBitmapDepth(&grey, &bitmap, 8, IMG_ORDER_BGR), IMG_SUCCESS);
    EXPECT_EQ(Text(Rects(grey)), Text(Rects(bitmap)));
    // The original goes early on purpose: the copy's rectangles are read afterwards, which would
    // fail if the two shared one region.
    ImgFreeBitmap(&bitmap);
    EXPECT_EQ(Text(Rects(copy)), "(0,0,1,1)(1,1,2,2)(2,2,3,3)") << "the copy outlives the original";

    ASSERT_EQ(ImgResizeBitmap(&copy, 8, 6, IMG_RESIZE_NEAREST), IMG_SUCCESS);
    EXPECT_FALSE(ImgBitmapHasRegion(&copy));

    // Refused: a mask of another size, and room for fewer rectangles than there are.
    IMGBITMAPHANDLE small = Levels({ "##" });
    // The part is 3 by 2 and this mask 2 by 1. The refusal must leave the old region in place, as
    // the next check still counts on its two rectangles.
    EXPECT_EQ(ImgSetBitmapRegionMask(&part, &small, 0), IMG_ERROR_INV_PARAMETER);
    RECT one;
    // On input the count is the room in the buffer. One place for two rectangles is an error, not
    // a shortened answer.
    UINT room = 1;
    EXPECT_EQ(ImgGetBitmapRegionRects(&part, &one, &room), IMG_ERROR_INDEX);
    EXPECT_EQ(ImgGetBitmapRegionRects(&grey, nullptr, nullptr), IMG_ERROR_INV_PARAMETER);
    for (IMGBITMAPHANDLE* b : { &copy, &part, &grey, &small, &mask })
        ImgFreeBitmap(b);
    // The loop above has freed both handles, so copy is an empty source and mask merely serves as
    // the output.
    EXPECT_EQ(ImgCreateMaskFromBitmapRegion(&mask, &copy), IMG_ERROR_NO_BITMAP) << "no region";
}

TEST(ColourReductionTest, DitheringOfAMiddleGreyToBlackAndWhite)
{
    // White is entry 1, so adding up the pixel indices below counts the white pixels.
    const RGBQUAD blackWhite[] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
    // Grey 128 is 127 from white and 128 from black, so without dithering all 256 pixels turn
    // white. Diffusion should keep the mean: 256 * 128 / 255 is about 128.5, and the range allows
    // a few pixels either way.
    const struct {
        int dither;
        int whiteLow, whiteHigh;  // of 256 pixels
    } cases[] = {
        { IMG_DITHER_NONE, 256, 256 },       // 128 lies nearer white
        { IMG_DITHER_ORDERED, 128, 128 },    // exactly half the pattern's thresholds
        { IMG_DITHER_DIFFUSION, 124, 132 },  // the errors keep the mean
    };
    IMGBITMAPHANDLE grey = Flat(16, 16, 128, 128, 128);
    for (const auto& c : cases) {
        IMGBITMAPHANDLE reduced;
        ASSERT_EQ(ImgColourReduce(&reduced, &grey, blackWhite, 2, c.dither), IMG_SUCCESS);
        EXPECT_EQ(reduced.BitsPerPixel, 8);
        EXPECT_EQ(reduced.PaletteCount, 2u);
        int white = 0;
        for (LONG y = 0; y < 16; ++y)
            for (LONG x = 0; x < 16; ++x)
                white += ImgGetRow(&reduced, y)[x];
        EXPECT_GE(white, c.whiteLow) << "dither " << c.dither;
        EXPECT_LE(white, c.whiteHigh) << "dither " << c.dither;
        ImgFreeBitmap(&reduced);
    }
    ImgFreeBitmap(&grey);
}

TEST(ColourReductionTest, ChosenPalettes)
{
    // A picture of five colours keeps them exactly in a palette of eight.
    IMGBITMAPHANDLE few;
    ASSERT_EQ(ImgCreateBitmap(&few, 10, 2, 32), IMG_SUCCESS);
    // The first and fourth colours differ by one step of blue. A palette that merged near
    // neighbours would end up with four entries and fail the count of five.
    const COLORREF colours[] = { RGB(1, 2, 3), RGB(250, 0, 0), RGB(0, 250, 0), RGB(1, 2, 4), RGB(90, 90, 90) };
    // Colours run along diagonals, so each row of ten pixels holds all five of them twice.
    for (LONG x = 0; x < 10; ++x)
        for (LONG y = 0; y < 2; ++y) {
            BYTE* p = ImgGetRow(&few, y) + 4 * x;
            const COLORREF c = colours[(x + y) % 5];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
        }
    IMGBITMAPHANDLE reduced;
    // A null palette makes the reducer choose its own, of at most 8 entries here. As each colour
    // has an exact entry, diffusion has no error to spread and the pixels must stay exact.
    ASSERT_EQ(ImgColourReduce(&reduced, &few, nullptr, 8, IMG_DITHER_DIFFUSION), IMG_SUCCESS);
    EXPECT_EQ(reduced.PaletteCount, 5u);
    for (LONG x = 0; x < 10; ++x) {
        // Row 1 is read, which is why the expected colour is the one at x + 1.
        const RGBQUAD q = ColourAt(reduced, x, 1);
        EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), colours[(x + 1) % 5]) << x;
    }
    ImgFreeBitmap(&reduced);

    // A smooth picture cut to 16 colours: no more, each pixel near its own.
    IMGBITMAPHANDLE smooth = ImagingTest::Pattern(64, 48, true);
    ASSERT_EQ(ImgColourReduce(&reduced, &smooth, nullptr, 16, IMG_DITHER_NONE), IMG_SUCCESS);
    EXPECT_LE(reduced.PaletteCount, 16u);
    // The lower bound guards against a reducer that stays under 16 by wasting entries; a smooth
    // picture has colours enough to fill most of them.
    EXPECT_GE(reduced.PaletteCount, 12u);
    // Sums the absolute differences of blue, green and red. Divided by 64 * 48 * 3 = 9216 samples,
    // this is the mean error per channel, which must stay under 20 levels of 255.
    double error = 0;
    for (LONG y = 0; y < 48; ++y)
        for (LONG x = 0; x < 64; ++x) {
            const BYTE* p = ImgGetRow(&smooth, y) + 4 * x;
            const RGBQUAD q = ColourAt(reduced, x, y);
            error += std::abs(p[0] - q.rgbBlue) + std::abs(p[1] - q.rgbGreen) + std::abs(p[2] - q.rgbRed);
        }
    EXPECT_LT(error / (64 * 48 * 3), 20.0);
    ImgFreeBitmap(&reduced);

    // Refused: no source, too few or too many colours, an unknown dither.
    EXPECT_EQ(ImgColourReduce(&reduced, nullptr, nullptr, 16, 0), IMG_ERROR_INV_PARAMETER);
    // The allowed range is 2 to 256 colours, and 1 and 257 lie just outside it. An 8-bit index
    // cannot address more than 256 entries.
    EXPECT_EQ(ImgColourReduce(&reduced, &smooth, nullptr, 1, 0), IMG_ERROR_INV_PARAMETER);
    EXPECT_EQ(ImgColourReduce(&reduced, &smooth, nullptr, 257, 0), IMG_ERROR_INV_PARAMETER);
    EXPECT_EQ(ImgColourReduce(&reduced, &smooth, nullptr, 16, 3), IMG_ERROR_INV_PARAMETER);
    ImgFreeBitmap(&smooth);
    ImgFreeBitmap(&few);
}

// Three strips of one gradient cut to eight colours: no dithering, ordered,
// error diffusion; then the same to black and white.
TEST(ColourReductionTest, PictureOfTheDitherings)
{
    const LONG w = 256, h = 40;
    IMGBITMAPHANDLE gradient;
    ASSERT_EQ(ImgCreateBitmap(&gradient, w, h, 24), IMG_SUCCESS);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = ImgGetRow(&gradient, y) + 3 * x;
            // Blue falls and green rises across the 256 columns, while red grows by 6 a row to 39
            // * 6 = 234, so no value overflows its byte.
            p[0] = BYTE(255 - x), p[1] = BYTE(x), p[2] = BYTE(y * 6);
        }
    const RGBQUAD blackWhite[] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
    IMGBITMAPHANDLE sheet;
    // Seven strips: the gradient itself, then three ditherings for each of two palettes. A strip
    // takes 40 rows and a gap of 4, so the sheet is 308 rows high.
    ASSERT_EQ(ImgCreateBitmap(&sheet, w, 7 * (h + 4), 24), IMG_SUCCESS);
    ImgFillBitmap(&sheet, RGB(128, 128, 128));
    // Copies a strip into its slot; slot 2 starts at row 2 * 44 = 88. The conversion to 24-bit BGR
    // comes first because the rows are copied as raw bytes and must have the sheet's layout.
    const auto put = [&](const IMGBITMAPHANDLE& strip, int slot) {
        IMGBITMAPHANDLE deep;
        ASSERT_EQ(ImgConvertBitmapDepth(&deep, &strip, 24, IMG_ORDER_BGR), IMG_SUCCESS);
        for (LONG y = 0; y < h; ++y)
            std::memcpy(ImgGetRow(&sheet, slot * (h + 4) + y), ImgGetRow(&deep, y), size_t(3 * w));
        ImgFreeBitmap(&deep);
    };
    put(gradient, 0);
    int slot = 1;
    // The cast gives both list entries one type, which the loop needs. Null stands for a palette
    // of up to 8 colours chosen by the reducer, the other for plain black and white.
    for (const RGBQUAD* palette : { static_cast<const RGBQUAD*>(nullptr), blackWhite })
        for (int dither : { IMG_DITHER_NONE, IMG_DITHER_ORDERED, IMG_DITHER_DIFFUSION }) {
            IMGBITMAPHANDLE reduced;
            ASSERT_EQ(ImgColourReduce(&reduced, &gradient, palette, palette ? 2 : 8, dither), IMG_SUCCESS);
            // Collects the indices really used, so the limit is checked on the pixels and not on
            // the reported palette size.
            std::set<BYTE> used;
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x)
                    used.insert(ImgGetRow(&reduced, y)[x]);
            EXPECT_LE(used.size(), palette ? 2u : 8u);
            put(reduced, slot++);
            ImgFreeBitmap(&reduced);
        }
    // Saving does not create folders, so this has to come first. The sheet is there to be looked
    // at; the test itself checks only that it was saved.
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = std::string(VN_TEST_OUTPUT) + "/colour-reduction.png";
    EXPECT_EQ(ImgSaveFile(ImagingTest::Wide(path).c_str(), &sheet, IMG_FILE_PNG, 24, 0), IMG_SUCCESS);
    ImgFreeBitmap(&sheet);
    ImgFreeBitmap(&gradient);
}

TEST(UnsharpMaskTest, SteepensEdgesAndLeavesFlatAreas)
{
    // A step from 60 to 180 in every colour byte; alpha 77 throughout.
    IMGBITMAPHANDLE step;
    ASSERT_EQ(ImgCreateBitmap(&step, 20, 5, 32), IMG_SUCCESS);
    for (LONG y = 0; y < 5; ++y)
        for (LONG x = 0; x < 20; ++x) {
            BYTE* p = ImgGetRow(&step, y) + 4 * x;
            // The edge lies between columns 9 and 10, the two columns examined below.
            p[0] = p[1] = p[2] = x < 10 ? 60 : 180;
            p[3] = 77;
        }
    IMGBITMAPHANDLE same;
    ASSERT_EQ(ImgCopyBitmap(&same, &step), IMG_SUCCESS);
    // A zero amount and a zero radius must each succeed and change nothing; both run on one copy,
    // which is then compared whole, alpha included.
    EXPECT_EQ(ImgUnsharpMaskBitmap(&same, 0, 20), IMG_SUCCESS);
    EXPECT_EQ(ImgUnsharpMaskBitmap(&same, 100, 0), IMG_SUCCESS);
    EXPECT_EQ(std::memcmp(same.Data, step.Data, size_t(step.BytesPerLine) * 5), 0) << "amount or radius 0";

    ASSERT_EQ(ImgUnsharpMaskBitmap(&step, 100, 10), IMG_SUCCESS);
    const BYTE* row = ImgGetRow(&step, 2);
    EXPECT_EQ(row[4 * 0], 60) << "far from the edge";
    EXPECT_EQ(row[4 * 19], 180);
    // Sharpening overshoots on both sides of the edge. The levels 60 and 180 leave room for that,
    // so clamping at 0 or 255 cannot hide it.
    EXPECT_LT(row[4 * 9], 60) << "the dark side darker at the edge";
    EXPECT_GT(row[4 * 10], 180) << "the light side lighter";
    // Blue and red started equal, so they must still be equal if the channels are treated alike.
    EXPECT_EQ(row[4 * 9], row[4 * 9 + 2]);
    EXPECT_EQ(row[4 * 9 + 3], 77) << "alpha stays";
    ImgFreeBitmap(&same);
    ImgFreeBitmap(&step);
}

} // namespace

// The one-colour texturer: every pixel whose centre lies in the polygon takes
// the colour, in each depth it paints.
#include "RasterTestBitmap.h"

#include <Raster/TextureBase.h>

#include <gtest/gtest.h>

using namespace RasterTest;

TEST(OneColourTexturer, PaintsThePixelsInsideThePolygon)
{
    const float colour[4] = { 1.0f, 0.5f, 0.0f, 2.0f }; // alpha held to 1
    auto texturer = Texture::CTextureBase::CreateTexturer(colour);
    struct Case {
        Kernel::PixelFormat format;
        Pixel inside;
    };
    const Case cases[] = { { Kernel::PixelFormat_32Alpha, { 255, 128, 0, 255 } }, { Kernel::PixelFormat_24, { 255, 128, 0, 0 } } };
    for (const Case& c : cases) {
        CTestBitmap bitmap(6, 5, c.format);
        // A diamond around (3, 2.5): its corners' rows and columns only partly in.
        const double x[4] = { 3, 5.5, 3, 0.5 }, y[4] = { 0, 2.5, 5, 2.5 };
        ASSERT_TRUE(texturer->FillPolygon(bitmap, x, y, 4));
        // 24-bit pixels have no alpha to compare.
        auto at = [&](LONG px, LONG py) {
            Pixel p = bitmap.At(px, py);
            if (c.format == Kernel::PixelFormat_24)
                p[3] = 0;
            return p;
        };
        EXPECT_EQ(at(2, 2), c.inside);
        EXPECT_EQ(at(0, 0), (Pixel { 0, 0, 0, 0 }));
        EXPECT_EQ(at(5, 4), (Pixel { 0, 0, 0, 0 }));
    }
    CTestBitmap bitmap(4, 4, Kernel::PixelFormat_32Alpha);
    const double x[3] = { 0, 4, 0 }, y[3] = { 0, 0, 4 };
    EXPECT_FALSE(texturer->FillPolygon(bitmap, x, y, 3));
    const double awayX[4] = { 100, 101, 101, 100 }, awayY[4] = { 0, 0, 1, 1 };
    EXPECT_FALSE(texturer->FillPolygon(bitmap, awayX, awayY, 4));
}

// Layer compositing: the colour modes over known colours, opacity and masks,
// the alpha operators, clip rectangles, and layers placed through transforms.
#include "RasterTestBitmap.h"

#include <Raster/BlendLayer.h>
#include <Raster/GPUContext.h>

#include <Q2DLtPlanar.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

using namespace RasterTest;
using Kernel::PixelFormat_24;
using Kernel::PixelFormat_32Alpha;

namespace {

Pixel LayerOne(BlendMode::Type mode, const Pixel& d, const Pixel& s, BYTE opacity = 255)
{
    CTestBitmap dst(1, 1, PixelFormat_32Alpha), src(1, 1, PixelFormat_32Alpha);
    dst.Set(0, 0, d);
    src.Set(0, 0, s);
    EXPECT_TRUE(BlendLayer(dst, src, opacity, nullptr, mode));
    return dst.At(0, 0);
}

} // namespace

TEST(BlendLayer, ColourModesOverOpaqueColours)
{
    const Pixel d { 200, 100, 50, 255 }, s { 100, 200, 255, 255 };
    struct Case {
        BlendMode::Type mode;
        Pixel expected;
    } cases[] = {
        { BlendMode::Normal, { 100, 200, 255, 255 } },
        { BlendMode::Multiply, { 78, 78, 50, 255 } },     // d s / 255
        { BlendMode::Screen, { 222, 222, 255, 255 } },    // d + s - d s / 255
        { BlendMode::Lighten, { 200, 200, 255, 255 } },
        { BlendMode::Darken, { 100, 100, 50, 255 } },
        { BlendMode::Difference, { 100, 100, 205, 255 } },
        { BlendMode::Exclusion, { 143, 143, 205, 255 } }, // d + s - 2 d s / 255
        { BlendMode::ColourDodge, { 255, 255, 255, 255 } }, // d / (1 - s), at most 1
        { BlendMode::ColourBurn, { 115, 57, 50, 255 } },   // 1 - (1 - d) / s
    };
    for (const Case& c : cases) {
        const Pixel got = LayerOne(c.mode, d, s);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[size_t(i)], c.expected[size_t(i)], 1) << int(c.mode) << " channel " << i;
    }
}

TEST(BlendLayer, LuminosityAndColourKeepTheOthersLightness)
{
    // Grey source lightness onto a coloured destination keeps its hue.
    const Pixel lum = LayerOne(BlendMode::Luminosity, { 0, 0, 255, 255 }, { 128, 128, 128, 255 });
    EXPECT_GT(lum[2], lum[1]);
    EXPECT_EQ(lum[0], lum[1]);
    // A grey destination under a coloured source in colour mode takes the hue
    // at the grey's lightness: 0.3 r + 0.59 g + 0.11 b stays 128.
    const Pixel colour = LayerOne(BlendMode::Colour, { 128, 128, 128, 255 }, { 0, 0, 255, 255 });
    EXPECT_NEAR(0.3 * colour[2] + 0.59 * colour[1] + 0.11 * colour[0], 128, 1.5);
    EXPECT_GT(colour[2], colour[1]);
}

TEST(BlendLayer, OpacityMaskAndAlphaOperators)
{
    // Normal at opacity 128 is the weighted mean.
    EXPECT_EQ(LayerOne(BlendMode::Normal, { 0, 0, 0, 255 }, { 200, 100, 50, 255 }, 128), (Pixel { 100, 50, 25, 255 }));
    // The colour modes leave a clear destination with the source as it is.
    EXPECT_EQ(LayerOne(BlendMode::Multiply, { 0, 0, 0, 0 }, { 200, 100, 50, 255 }), (Pixel { 200, 100, 50, 255 }));
    // Destination-in keeps the destination where the source is opaque, clears it
    // where it is clear, and at opacity 0 changes nothing.
    EXPECT_EQ(LayerOne(BlendMode::DestinationIn, { 10, 20, 30, 255 }, { 0, 0, 0, 255 }), (Pixel { 10, 20, 30, 255 }));
    EXPECT_EQ(LayerOne(BlendMode::DestinationIn, { 10, 20, 30, 255 }, { 0, 0, 0, 0 })[3], 0);
    EXPECT_EQ(LayerOne(BlendMode::DestinationIn, { 10, 20, 30, 255 }, { 0, 0, 0, 0 }, 0)[3], 255);
    EXPECT_EQ(LayerOne(BlendMode::Mix, { 0, 0, 0, 255 }, { 200, 100, 50, 255 }, 128), (Pixel { 100, 50, 25, 255 }));

    // A mask of 128 halves the source's alpha.
    CTestBitmap dst(1, 1, PixelFormat_32Alpha), src(1, 1, PixelFormat_32Alpha), mask(1, 1, Kernel::PixelFormat_8);
    dst.Set(0, 0, { 0, 0, 0, 255 });
    src.Set(0, 0, { 200, 100, 50, 255 });
    mask.Set(0, 0, { 128, 0, 0, 0 });
    ASSERT_TRUE(BlendLayer(dst, src, 255, &mask, BlendMode::Normal));
    EXPECT_EQ(dst.At(0, 0), (Pixel { 100, 50, 25, 255 }));
}

TEST(BlendLayer, DrawsTheSourceClipOntoTheDestinationClip)
{
    CTestBitmap dst(5, 5, PixelFormat_24), src(3, 3, PixelFormat_24);
    src.Fill({ 9, 9, 9, 255 });
    src.Set(1, 1, { 200, 0, 0, 255 });
    dst.SetClipRect(CRect(3, 3, 5, 5));
    src.SetClipRect(CRect(1, 1, 3, 3));
    ASSERT_TRUE(BlendLayer(dst, src, 255, nullptr, BlendMode::Normal));
    EXPECT_EQ(dst.At(3, 3), (Pixel { 200, 0, 0, 255 }));
    EXPECT_EQ(dst.At(4, 4), (Pixel { 9, 9, 9, 255 }));
    EXPECT_EQ(dst.At(2, 2), (Pixel { 0, 0, 0, 255 }));
}

TEST(BlendLayer, TransformedLayers)
{
    CTestBitmap src(2, 2, PixelFormat_32Alpha);
    src.Fill({ 0, 0, 250, 255 });
    // Moved by whole pixels the layer lands unchanged; doubled it covers 4 x 4.
    struct Case {
        Q2DLtPlanar transform;
        CRect covered;
    } cases[] = {
        { Q2DLtPlanar(Q2DLtTranslate(3, 1)), CRect(3, 1, 5, 3) },
        { Q2DLtPlanar(Q2DLtScale(2, 2)), CRect(0, 0, 4, 4) },
    };
    for (const Case& c : cases) {
        CTestBitmap dst(6, 6, PixelFormat_32Alpha);
        ASSERT_TRUE(BlendLayerLT(dst, src, c.transform, 255, BlendMode::Normal));
        // Inside, away from the edges where bilinear sampling meets the clear
        // surround, the layer is opaque red; a pixel further out than that
        // edge is not drawn on.
        CRect inner = c.covered;
        inner.DeflateRect(inner.Width() > 2 ? 1 : 0, inner.Height() > 2 ? 1 : 0);
        for (LONG y = 0; y < 6; ++y)
            for (LONG x = 0; x < 6; ++x) {
                const Pixel p = dst.At(x, y);
                if (inner.PtInRect(CPoint(x, y))) {
                    EXPECT_EQ(p, (Pixel { 0, 0, 250, 255 })) << x << "," << y;
                } else if (!CRect(c.covered.left - 1, c.covered.top - 1, c.covered.right + 1, c.covered.bottom + 1)
                                .PtInRect(CPoint(x, y))) {
                    EXPECT_EQ(p[3], 0) << x << "," << y;
                }
            }
    }
    CTestBitmap dst(2, 2, PixelFormat_32Alpha);
    EXPECT_FALSE(BlendLayerLT(dst, src, Q2DLtPlanar(Q2DLtScale(0, 1)), 255, BlendMode::Normal));
    InitGPUContext();
    ExitGPUContext();
}

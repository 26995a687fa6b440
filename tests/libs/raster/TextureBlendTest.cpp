// Texture blending: each blender's formula over known colours, placement and
// the area each blender touches, transformed blends and their samplers, and
// laying pictures onto black.
#include "RasterTestBitmap.h"

#include <Kernel/ProcessorFeatures.h>
#include <Raster/Texture.h>

#include <Q2DLtPlanar.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

using namespace RasterTest;
using Kernel::PixelFormat_24;
using Kernel::PixelFormat_32Alpha;
using Kernel::PixelFormat_32Opaque;

namespace {

Pixel BlendOne(Texture::Blender blender, const Pixel& d, const Pixel& s, float opacity)
{
    CTestBitmap dst(1, 1, PixelFormat_32Alpha), src(1, 1, PixelFormat_32Alpha);
    dst.Set(0, 0, d);
    src.Set(0, 0, s);
    Texture::Blend(dst, src, CRect(0, 0, 1, 1), CPoint(0, 0), CRect(0, 0, 1, 1), blender, opacity);
    return dst.At(0, 0);
}

// A picture whose rows run from the bottom of its memory up.
class CBottomUpBitmap : public CTestBitmap
{
public:
    CBottomUpBitmap(LONG width, LONG height, Kernel::PixelFormat format) : CTestBitmap(width, height, format)
    {
        Create(width, height, Kernel::BitsPerPixelOf(format), Kernel::ColourOrder_BGR, Kernel::Origin_BottomUp);
    }
};

// Bilinear sampling by its definition: the four pixels around the point,
// colours weighted by alpha, nothing outside the picture.
Pixel ExactBilinear(const CTestBitmap& src, double x, double y)
{
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const bool alpha = src.GetPixelFormat() == PixelFormat_32Alpha;
    double sum[4] = {};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int px = x0 + i, py = y0 + j;
            if (px < 0 || py < 0 || px >= src.Width() || py >= src.Height())
                continue;
            const double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const Pixel p = src.At(px, py);
            const double a = alpha ? p[3] : 255;
            for (int c = 0; c < 3; ++c)
                sum[c] += w * p[c] * a;
            sum[3] += w * a;
        }
    if (sum[3] < 0.5)
        return { 0, 0, 0, 0 };
    return { int(std::lround(sum[0] / sum[3])), int(std::lround(sum[1] / sum[3])), int(std::lround(sum[2] / sum[3])),
             int(std::lround(sum[3])) };
}

} // namespace

TEST(TextureBlend, BlendersOverKnownColours)
{
    struct Case {
        Texture::Blender blender;
        Pixel d, s;
        float opacity;
        Pixel expected;
    } cases[] = {
        // Over: an opaque source at half opacity is the rounded weighted mean.
        { Texture::Blender_Over, { 0, 0, 0, 255 }, { 200, 100, 50, 255 }, 128 / 255.0f, { 100, 50, 25, 255 } },
        { Texture::Blender_Over, { 0, 0, 255, 255 }, { 255, 0, 0, 128 }, 1.0f, { 128, 0, 127, 255 } },
        // Over a clear destination the source keeps its colour, alpha scaled.
        { Texture::Blender_Over, { 9, 9, 9, 0 }, { 255, 0, 0, 255 }, 128 / 255.0f, { 255, 0, 0, 128 } },
        { Texture::Blender_Over, { 10, 20, 30, 40 }, { 255, 0, 0, 0 }, 1.0f, { 10, 20, 30, 40 } },
        // Two half-covering layers: alpha 128 + 128 x 127 / 255 = 192.
        { Texture::Blender_Over, { 0, 0, 200, 128 }, { 200, 0, 0, 128 }, 1.0f, { 133, 0, 66, 192 } },
        // Mix: weighted by opacity, colours by their alphas.
        { Texture::Blender_Mix, { 0, 0, 0, 255 }, { 200, 100, 50, 255 }, 128 / 255.0f, { 100, 50, 25, 255 } },
        { Texture::Blender_Mix, { 100, 100, 100, 255 }, { 0, 0, 0, 0 }, 128 / 255.0f, { 100, 100, 100, 127 } },
        // In: where the destination is clear the source counts as clear.
        { Texture::Blender_In, { 0, 0, 0, 0 }, { 200, 100, 50, 255 }, 1.0f, { 0, 0, 0, 0 } },
        { Texture::Blender_In, { 0, 0, 0, 255 }, { 200, 100, 50, 255 }, 1.0f, { 200, 100, 50, 255 } },
        // Add saturates.
        { Texture::Blender_Add, { 200, 10, 0, 255 }, { 100, 20, 0, 255 }, 1.0f, { 255, 30, 0, 255 } },
        { Texture::Blender_Add, { 200, 10, 0, 255 }, { 100, 20, 0, 255 }, 0.0f, { 200, 10, 0, 255 } },
        // Copy replaces, alpha scaled.
        { Texture::Blender_Copy, { 1, 2, 3, 4 }, { 200, 100, 50, 255 }, 128 / 255.0f, { 200, 100, 50, 128 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendOne(c.blender, c.d, c.s, c.opacity), c.expected) << int(c.blender);
}

TEST(TextureBlend, PlacesTheSourceAndTouchesOnlyTheBlendersArea)
{
    for (Texture::Blender blender : { Texture::Blender_Over, Texture::Blender_Mix }) {
        CTestBitmap dst(6, 4, PixelFormat_32Opaque), src(4, 4, PixelFormat_32Alpha);
        dst.Fill({ 50, 50, 50, 255 });
        src.Fill({ 0, 0, 0, 255 });
        src.Set(1, 1, { 250, 0, 0, 255 });
        // Source pixels (1, 1) to (3, 3) land at (3, 2); the rectangle asked for is
        // the whole destination.
        const Kernel::PixelFormat made = Texture::Blend(dst, src, CRect(0, 0, 6, 4), CPoint(3, 2), CRect(1, 1, 3, 3),
                                                        blender, 1.0f);
        EXPECT_EQ(made, PixelFormat_32Opaque);
        EXPECT_EQ(dst.At(3, 2), (Pixel { 250, 0, 0, 255 }));
        EXPECT_EQ(dst.At(4, 3), (Pixel { 0, 0, 0, 255 }));
        // Over leaves what the source does not reach; the mix lays clear there.
        const Pixel outside = dst.At(0, 0);
        if (blender == Texture::Blender_Over)
            EXPECT_EQ(outside, (Pixel { 50, 50, 50, 255 }));
        else
            EXPECT_EQ(outside[3], 0);
    }
}

TEST(TextureBlend, PartialBlendsReportPartAlphaAndDepthsMustFit)
{
    CTestBitmap dst(2, 2, PixelFormat_32Alpha), src(2, 2, PixelFormat_32Alpha), grey(2, 2, Kernel::PixelFormat_8);
    EXPECT_EQ(Texture::Blend(dst, src, CRect(0, 0, 1, 1), CPoint(0, 0), CRect(0, 0, 2, 2), Texture::Blender_Over,
                             1.0f, true),
              Kernel::PixelFormat_32PartAlpha);
    EXPECT_EQ(Texture::Blend(dst, grey, CRect(0, 0, 2, 2), CPoint(0, 0), CRect(0, 0, 2, 2), Texture::Blender_Over,
                             1.0f),
              Kernel::PixelFormat_Unknown);
    EXPECT_EQ(Texture::Blend(dst, src, CRect(0, 0, 2, 2), CPoint(0, 0), CRect(0, 0, 2, 2), Texture::Blender(9), 1.0f),
              Kernel::PixelFormat_Unknown);
}

TEST(TextureBlend, TransformedBlendSamplesAtPixelCentres)
{
    // A ramp of red 0, 40, 80, ... across; moved right by 1.5 pixels.
    CTestBitmap src(8, 1, PixelFormat_24);
    for (LONG x = 0; x < 8; ++x)
        src.Set(x, 0, { 0, 0, int(40 * x), 255 });
    const Q2DLtPlanar back(Q2DLtTranslate(-1.5, 0));
    struct Case {
        bool smooth;
        Texture::Sampler sampler;
        int red3;
    } cases[] = {
        // Pixel 3's centre 3.5 maps to 2.0: the nearest pixel is 2; bilinear
        // halfway between 1 and 2; Catmull-Rom is exact on a ramp.
        { false, Texture::Sampler_Bilinear, 80 },
        { true, Texture::Sampler_Bilinear, 60 },
        { true, Texture::Sampler_Bicubic, 60 },
    };
    for (const Case& c : cases) {
        CTestBitmap dst(8, 1, PixelFormat_24);
        Texture::XfBlend(dst, src, back, CRect(0, 0, 8, 1), CRect(0, 0, 8, 1), Texture::Blender_Over, 1.0f, c.smooth,
                         c.sampler);
        EXPECT_EQ(dst.At(3, 0)[2], c.red3) << c.smooth << c.sampler;
        // Left of the source's first pixel nothing is drawn over.
        EXPECT_EQ(dst.At(0, 0)[2], 0);
    }
}

TEST(TextureBlend, TransformedBlendWithTheIdentityCopiesExactly)
{
    CTestBitmap src(5, 3, PixelFormat_32Alpha), dst(5, 3, PixelFormat_32Alpha);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x)
            src.Set(x, y, { int(x * 50), int(y * 100), 7, 255 });
    for (bool smooth : { false, true }) {
        Texture::XfBlend(dst, src, Q2DLtPlanar(), CRect(0, 0, 5, 3), CRect(0, 0, 5, 3), Texture::Blender_Copy, 1.0f,
                         smooth, Texture::Sampler_Bicubic);
        for (LONG y = 0; y < 3; ++y)
            for (LONG x = 0; x < 5; ++x)
                EXPECT_EQ(dst.At(x, y), src.At(x, y)) << x << "," << y;
    }
}

TEST(TextureBlend, BlendToBlackMultipliesByAlpha)
{
    CTestBitmap src(2, 1, PixelFormat_32Alpha);
    src.Set(0, 0, { 255, 100, 10, 128 });
    src.Set(1, 0, { 255, 255, 255, 0 });
    CTestBitmap rgb(3, 1, PixelFormat_24), rgba(3, 1, PixelFormat_32Opaque);
    ASSERT_TRUE(Texture::BlendToBlack(rgb, CPoint(1, 0), src, CRect(0, 0, 2, 1)));
    ASSERT_TRUE(Texture::BlendToBlack(rgba, CPoint(1, 0), src, CRect(0, 0, 2, 1)));
    EXPECT_EQ(rgb.At(1, 0), (Pixel { 128, 50, 5, 255 }));
    EXPECT_EQ(rgb.At(2, 0), (Pixel { 0, 0, 0, 255 }));
    EXPECT_EQ(rgba.At(1, 0), (Pixel { 128, 50, 5, 255 }));
    EXPECT_EQ(rgba.At(0, 0), (Pixel { 0, 0, 0, 0 }));
    EXPECT_FALSE(Texture::BlendToBlack(rgb, CPoint(0, 0), rgb, CRect(0, 0, 1, 1)));
}

// Rows wide enough for the four- and eight-pixel paths and their ends: mixing
// (opaque runs, runs with one pixel of partial alpha, layouts without alpha read
// as opaque whatever their fourth byte; in place or from a background
// elsewhere), by plain loops, SSE2 and AVX2 where the processor has it, and
// laying onto black give, pixel by pixel, what one pixel alone gives.
TEST(TextureBlend, WideRowsAgreeWithSinglePixels)
{
    constexpr LONG kWidth = 37;
    unsigned seed = 12345;
    const auto next = [&] { return int((seed = seed * 1103515245u + 12345u) >> 16) & 255; };
    for (int path = 0; path < 3; ++path) {
        for (const auto formats : { std::pair { PixelFormat_32Alpha, PixelFormat_32Alpha },
                                    std::pair { PixelFormat_32Opaque, PixelFormat_32Alpha },
                                    std::pair { PixelFormat_32Alpha, PixelFormat_32Opaque } }) {
            SCOPED_TRACE(path);
            Kernel::OverrideSSEAvailable(path > 0);
            Kernel::OverrideAVX2Available(path > 1);
            CTestBitmap dst(kWidth, 1, formats.first), src(kWidth, 1, formats.second);
            for (LONG x = 0; x < kWidth; ++x) {
                // Pixels 5 and 17 carry partial alpha; the others are opaque or say
                // so only through their layout.
                const int a = x == 5 || x == 17 ? next() : 255;
                dst.Set(x, 0, { next(), next(), next(), formats.first == PixelFormat_32Opaque ? next() : a });
                src.Set(x, 0, { next(), next(), next(), formats.second == PixelFormat_32Opaque ? 7 : 255 });
            }
            const CTestBitmap before = dst;
            const float opacity = 77 / 255.0f;
            Texture::Blend(dst, src, CRect(0, 0, kWidth, 1), CPoint(0, 0), CRect(0, 0, kWidth, 1),
                           Texture::Blender_Mix, opacity);
            // Read from a background two pixels along instead, the mix is the same.
            CTestBitmap shifted(kWidth + 2, 1, formats.first), fresh(kWidth, 1, PixelFormat_32Alpha);
            for (LONG x = 0; x < kWidth; ++x)
                shifted.Set(x + 2, 0, before.At(x, 0));
            Texture::Blend(fresh, src, CRect(0, 0, kWidth, 1), CPoint(0, 0), CRect(0, 0, kWidth, 1),
                           Texture::Blender_Mix, opacity, false, &shifted, CSize(2, 0));
            for (LONG x = 0; x < kWidth; ++x) {
                Pixel d = before.At(x, 0), s = src.At(x, 0);
                if (formats.first == PixelFormat_32Opaque)
                    d[3] = 255;
                if (formats.second == PixelFormat_32Opaque)
                    s[3] = 255;
                EXPECT_EQ(dst.At(x, 0), BlendOne(Texture::Blender_Mix, d, s, opacity)) << x;
                EXPECT_EQ(fresh.At(x, 0), dst.At(x, 0)) << x;
            }
        }
    }
    // Onto black elsewhere and where the picture lies; pixels 8 to 15 and 24 to
    // 27 are an opaque run, which in place stays as it is.
    CTestBitmap picture(kWidth, 1, PixelFormat_32Alpha);
    for (LONG x = 0; x < kWidth; ++x) {
        const bool opaque = x % 3 == 0 || (x >= 8 && x < 16) || (x >= 24 && x < 28);
        picture.Set(x, 0, { next(), next(), next(), opaque ? 255 : next() });
    }
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(path);
        Kernel::OverrideSSEAvailable(path > 0);
        Kernel::OverrideAVX2Available(path > 1);
        CTestBitmap black(kWidth, 1, PixelFormat_32Opaque), inPlace = picture;
        ASSERT_TRUE(Texture::BlendToBlack(black, CPoint(0, 0), picture, CRect(0, 0, kWidth, 1)));
        ASSERT_TRUE(Texture::BlendToBlack(inPlace, CPoint(0, 0), inPlace, CRect(0, 0, kWidth, 1)));
        for (LONG x = 0; x < kWidth; ++x) {
            const Pixel p = picture.At(x, 0);
            const auto times = [&](int c) { return ((c * p[3] >> 8) + c * p[3] + 128) >> 8; };
            EXPECT_EQ(black.At(x, 0), (Pixel { times(p[0]), times(p[1]), times(p[2]), 255 })) << x;
            EXPECT_EQ(inPlace.At(x, 0), black.At(x, 0)) << x;
        }
    }
    Kernel::OverrideSSEAvailable(std::nullopt);
    Kernel::OverrideAVX2Available(std::nullopt);
}

TEST(TextureBlend, OpaqueScalingAgreesWithTheGeneralSampler)
{
    // The same opaque picture as a format without alpha (the fixed-point row
    // path) and as one with alpha 255 (the general sampler), scaled by 5/3.
    CTestBitmap opaque(9, 7, PixelFormat_32Opaque), alpha(9, 7, PixelFormat_32Alpha);
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 9; ++x) {
            const Pixel p { int(x * 28), int(y * 40), int((x * y * 13) % 256), 255 };
            opaque.Set(x, y, p);
            alpha.Set(x, y, p);
        }
    const Q2DLtPlanar back(Q2DLtScale(0.6, 0.6));
    CTestBitmap fast(15, 12, PixelFormat_32Opaque), general(15, 12, PixelFormat_32Opaque);
    Texture::XfBlend(fast, opaque, back, CRect(0, 0, 15, 12), CRect(0, 0, 9, 7), Texture::Blender_Over, 1.0f, true,
                     Texture::Sampler_Bilinear);
    Texture::XfBlend(general, alpha, back, CRect(0, 0, 15, 12), CRect(0, 0, 9, 7), Texture::Blender_Over, 1.0f, true,
                     Texture::Sampler_Bilinear);
    for (LONG y = 0; y < 12; ++y)
        for (LONG x = 0; x < 15; ++x)
            for (size_t c = 0; c < 4; ++c)
                ASSERT_NEAR(fast.At(x, y)[c], general.At(x, y)[c], 1) << x << "," << y << " channel " << c;
    // Column 3 samples 1.6 columns in: 28 x 1.6.
    EXPECT_EQ(fast.At(3, 3)[0], int(std::lround((3.5 * 0.6 - 0.5) * 28)));
}

TEST(TextureBlend, TransformedRowsMatchTheDefinitionOnEveryPath)
{
    // A 29 x 19 picture of steep ramps and stripes, opaque, or with alpha and a
    // transparent hole and a half-transparent band, drawn through maps that
    // squeeze, zoom, turn and move it far off, into 45 x 31 (groups of eight and
    // a tail, edges in every direction).
    auto paint = [](CTestBitmap& b, bool holes) {
        for (LONG y = 0; y < b.Height(); ++y)
            for (LONG x = 0; x < b.Width(); ++x) {
                int a = 255;
                if (holes && x >= 10 && x < 13 && y >= 6 && y < 9)
                    a = 0;
                else if (holes && y == 14)
                    a = 100;
                b.Set(x, y, { (x * 37) % 256, (y * 53) % 256, ((x / 3 + y) % 2) * 255, a });
            }
    };
    CTestBitmap opaque(29, 19, PixelFormat_32Opaque), alpha(29, 19, PixelFormat_32Alpha);
    CBottomUpBitmap upward(29, 19, PixelFormat_32Opaque);
    paint(opaque, false);
    paint(alpha, true);
    paint(upward, false);
    const double turn = 0.5;
    struct Map {
        const char* name;
        Q2DMatrix3x3 m; // destination to source
    } maps[] = {
        { "squeeze", Q2DMatrix3x3(1, 0, 0, 0, 2, -3.5) },
        { "zoom", Q2DMatrix3x3(0.61, 0, 1.3, 0, 0.61, 0.7) },
        { "shrink", Q2DMatrix3x3(1.7, 0, -4, 0, 1.3, -2) },
        { "turn", Q2DMatrix3x3(std::cos(turn), std::sin(turn), -3, -std::sin(turn), std::cos(turn), 6) },
        { "far off", Q2DMatrix3x3(1, 0, -40000, 0, 1, 5) },
    };
    struct Source {
        const char* name;
        const CTestBitmap* bitmap;
    } sources[] = { { "opaque", &opaque }, { "alpha", &alpha }, { "bottom-up", &upward } };
    for (const Map& map : maps)
        for (const Source& source : sources) {
            const CTestBitmap& src = *source.bitmap;
            CTestBitmap plain(45, 31, PixelFormat_32Alpha), wide(45, 31, PixelFormat_32Alpha);
            for (bool avx2 : { false, true }) {
                Kernel::OverrideAVX2Available(avx2 ? std::nullopt : std::optional<bool>(false));
                CTestBitmap& dst = avx2 ? wide : plain;
                dst.Fill({ 9, 9, 9, 9 });
                Texture::XfBlend(dst, src, Q2DLtPlanar(map.m), CRect(0, 0, 45, 31), CRect(0, 0, 29, 19),
                                 Texture::Blender_Copy, 1.0f, true, Texture::Sampler_Bilinear);
            }
            Kernel::OverrideAVX2Available(std::nullopt);
            for (LONG y = 0; y < 31; ++y)
                for (LONG x = 0; x < 45; ++x) {
                    ASSERT_EQ(wide.At(x, y), plain.At(x, y)) << map.name << " " << source.name << " " << x << "," << y;
                    double sx = x + 0.5, sy = y + 0.5;
                    Q2DLtPlanar(map.m).Matrix().Map(sx, sy);
                    const Pixel want = ExactBilinear(src, sx, sy);
                    const Pixel got = plain.At(x, y);
                    for (size_t c = 0; c < 4; ++c) {
                        if (want[3] != 0 && got[3] != 0) {
                            ASSERT_NEAR(got[c], want[c], 1) << map.name << " " << source.name << " " << x << "," << y
                                                            << " channel " << c;
                        } else {
                            ASSERT_EQ(got[3], 0) << map.name << " " << source.name << " " << x << "," << y;
                        }
                    }
                }
        }

    // Mixed at a half over an opaque picture, and laid over it, as the
    // zooming and squeezing transitions draw.
    const Q2DLtPlanar zoom(Q2DMatrix3x3(0.61, 0, 1.3, 0, 0.61, 0.7));
    for (Texture::Blender blender : { Texture::Blender_Mix, Texture::Blender_Over }) {
        CTestBitmap dst(45, 31, PixelFormat_32Opaque);
        dst.Fill({ 200, 100, 0, 255 });
        const float opacity = blender == Texture::Blender_Mix ? 0.5f : 1.0f;
        Texture::XfBlend(dst, opaque, zoom, CRect(0, 0, 45, 31), CRect(0, 0, 29, 19), blender, opacity, true,
                         Texture::Sampler_Bilinear);
        for (LONG y = 0; y < 31; ++y)
            for (LONG x = 0; x < 45; ++x) {
                double sx = x + 0.5, sy = y + 0.5;
                zoom.Matrix().Map(sx, sy);
                const Pixel s = ExactBilinear(opaque, sx, sy);
                const Pixel under { 200, 100, 0, 255 };
                // Mixing weighs the sample by its alpha against the opaque picture.
                const double share = blender == Texture::Blender_Mix ? s[3] * 128.0 / (s[3] * 128.0 + 255.0 * 127.0)
                                                                     : s[3] / 255.0;
                for (size_t c = 0; c < 3; ++c)
                    ASSERT_NEAR(dst.At(x, y)[c], s[c] * share + under[c] * (1 - share), 1.01)
                        << blender << " " << x << "," << y << " channel " << c;
            }
    }
}

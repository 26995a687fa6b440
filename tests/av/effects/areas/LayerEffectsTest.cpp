/*
 * Renders a hard drop shadow over a small synthetic frame and compares the result byte by byte,
 * then queries a parameter set about rectangles, scaling, tweening and equality without rendering.
 * For rendering, the shadow goes into layer effects, these into the set, and RunEffect takes the
 * set, the frame and a required rectangle. The result code is asserted before the output frame is
 * read, and pixels are looked up by logical position.
 */
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/areas/LayerEffectsParams.h"

#include <Raster/DropShadowEffect.h>
#include <Raster/OuterGlowEffect.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;

namespace {

// A transparent 8 x 8 frame with an opaque 2 x 2 square at (3, 3).
Kernel::CPtr<CVideoFrame> Square()
{
    // Only the square's four pixels are written; the zeros expected around them rely on CreateEx
    // giving a cleared bitmap.
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(8, 8, Kernel::PixelFormat_32Alpha, true, true);
    for (LONG y = 3; y < 5; ++y)
        for (LONG x = 3; x < 5; ++x) {
            BYTE* p = bitmap->GetBits(CPoint(x, y));
            p[0] = 200;
            p[1] = 150;
            p[2] = 100;
            p[3] = 255;
        }
    return EffectTest::FrameOf(bitmap, CRect(0, 0, 8, 8), CRect(0, 0, 8, 8));
}

// With no blur and full opacity a shadow pixel is exactly this colour, so the tests can demand
// exact bytes. The 40 is blue, byte 0 of a pixel.
Raster::CDropShadowEffect HardShadow(double dx, double dy)
{
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetBlur(0);
    shadow.SetOpacity(255);
    shadow.SetColour(RGB(0, 0, 40));
    shadow.SetOffset(dx, dy);
    return shadow;
}

} // namespace

TEST(LayerEffectsEffect, DropShadowDrawsBeneathAFreshCopy)
{
    auto frame = Square();
    const Kernel::CPtr<CBitmap> before(static_cast<CBitmap*>(frame->GetBitmap()->Clone()));
    Raster::CLayerEffects effects;
    effects.SetEffect(HardShadow(2, 1));
    CLayerEffectsParams set;
    set.SetLayerEffects(effects);
    const auto run = RunEffect(set, frame, CRect(0, 0, 8, 8));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_NE(run.output->GetBitmap(), frame->GetBitmap());
    EXPECT_EQ(std::memcmp(before->GetBits(), frame->GetBitmap()->GetBits(), 8 * 8 * 4), 0);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(0, 0, 8, 8));
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x) {
            const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, y));
            const bool object = x >= 3 && x < 5 && y >= 3 && y < 5;
            // The square moved by (2, 1): x 3..4 becomes 5..6 and y 3..4 becomes 4..5, beside the
            // object without overlapping it.
            const bool shadow = x >= 5 && x < 7 && y >= 4 && y < 6;
            const std::array<BYTE, 4> expected = object   ? std::array<BYTE, 4> { 200, 150, 100, 255 }
                                                 : shadow ? std::array<BYTE, 4> { 40, 0, 0, 255 }
                                                          : std::array<BYTE, 4> { 0, 0, 0, 0 };
            const std::array<BYTE, 4> got { p[0], p[1], p[2], p[3] };
            EXPECT_EQ(got, expected) << x << "," << y;
        }
}

TEST(LayerEffectsEffect, ARequiredRectangleElsewhereShowsTheSamePixels)
{
    // The output bitmap starts at the required rectangle's corner; the shadow
    // must land on the same logical pixels.
    Raster::CLayerEffects effects;
    effects.SetEffect(HardShadow(2, 1));
    CLayerEffectsParams set;
    set.SetLayerEffects(effects);
    auto frame = Square();
    const auto run = RunEffect(set, frame, CRect(4, 3, 8, 7));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(4, 3, 8, 7));
    // (4, 3) is in the square's right column, (6, 5) is the shadow's last pixel, and (7, 6) is one
    // past it both ways.
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(4, 3))[0], 200);
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(6, 5))[0], 40);
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(7, 6))[3], 0);
}

TEST(LayerEffectsEffect, SetAnswersThroughItsLayerEffects)
{
    CLayerEffectsParams set;
    EXPECT_TRUE(set.IsIdentity());
    EXPECT_TRUE(set.IsResultCached());
    Raster::CLayerEffects effects;
    effects.SetEffect(HardShadow(2, 1));
    set.SetLayerEffects(effects);
    EXPECT_FALSE(set.IsIdentity());
    // The shadow adds the rectangle moved by (2, 1), hence right 6 and bottom 5. The pixels it is
    // made from lie the opposite way, hence left -2 and top -1.
    EXPECT_EQ(set.GetAffectedRect(CRect(0, 0, 4, 4)), CRect(0, 0, 6, 5));
    EXPECT_EQ(set.GetRequiredRect(CRect(0, 0, 4, 4)), CRect(-2, -1, 4, 4));
    // Two factors are refused even when equal. The single factor is accepted and doubles the
    // offset to (4, 2), which gives the 8 x 6 rectangle below.
    EXPECT_FALSE(set.Scale(2.0, 2.0));
    EXPECT_TRUE(set.Scale(2.0));
    EXPECT_EQ(set.GetLayerEffects().GetScale(), 2.0);
    EXPECT_EQ(set.GetAffectedRect(CRect(0, 0, 4, 4)), CRect(0, 0, 8, 6));

    // Tween towards a set without the shadow: it fades, at half opacity midway.
    CLayerEffectsParams none;
    std::unique_ptr<CEffectParams> half(set.TweenParams(0.5, &none));
    ASSERT_TRUE(half);
    const auto* shadow = dynamic_cast<const Raster::CDropShadowEffect*>(
        static_cast<CLayerEffectsParams&>(*half).GetLayerEffects().GetEffect(0));
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->IsEnabled());
    // 255 x 0.5 = 127.5, rounded up.
    EXPECT_EQ(shadow->GetOpacity(), 128);
    EXPECT_FALSE(set == none);
    EXPECT_TRUE(set == *std::unique_ptr<CEffectParams>(set.Clone()));
}

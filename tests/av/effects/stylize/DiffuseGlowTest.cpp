/*
 * Runs the diffuse glow on small frames built in memory and compares the output bytes exactly,
 * then checks what the parameter set says about itself. Values go from a table row into the set,
 * through RunEffect and out of the output frame, with the result code asserted before the output
 * is dereferenced. The last test runs no effect and asks the set alone about identity, mixing,
 * tweens and areas.
 */
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/stylize/DiffuseGlowParams.h"
#include "engine/formats/DIBFormat.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;
using Pixel = std::array<BYTE, 4>;

namespace {

// The project size matters to the pixels too: the glow is written only inside the project, so a
// test that wants its whole frame covered must pass at least the frame's size.
CDiffuseGlowParams GlowOver(LONG width, LONG height)
{
    CDiffuseGlowParams set;
    set.SetDIBFormat(CDIBFormat(CSize(width, height)));
    return set;
}

} // namespace

TEST(DiffuseGlow, PixelsFollowTheStrengthOfTheirLuminance)
{
    // A COLORREF is 0x00BBGGRR and the pixel bytes run blue, green, red, alpha, so 0x00996633 is
    // expected as 0x99, 0x66, 0x33.
    struct Case { const char* name; Pixel in; double intensity; BYTE threshold; double opacity; COLORREF colour; Pixel out; };
    const Case cases[] = {
        // v = ((255 - 85) x 2048 + 512) >> 10 = 340, limited to 255: w = 255.
        { "white takes the glow colour and keeps its alpha", { 255, 255, 255, 200 }, 2.0, 85, 1.0, 0x00996633, { 0x99, 0x66, 0x33, 200 } },
        { "luminance at the threshold is unchanged", { 85, 85, 85, 255 }, 2.0, 85, 1.0, 0, { 85, 85, 85, 255 } },
        { "below the threshold is unchanged", { 10, 200, 30, 90 }, 2.0, 250, 1.0, 0, { 10, 200, 30, 90 } },
        // opT = 128 and v = 255 give w = 128: white towards black ends at 127.
        { "opacity 0.5 gives half strength", { 255, 255, 255, 255 }, 2.0, 85, 0.5, 0, { 127, 127, 127, 255 } },
        { "a transparent pixel takes the whole colour", { 255, 255, 255, 0 }, 2.0, 85, 0.5, 0x000A141E, { 0x0A, 0x14, 0x1E, 0 } },
        // An opacity past 1 glows as 1 does rather than wrapping the strength.
        { "opacity above 1 is full strength", { 255, 255, 255, 255 }, 2.0, 85, 2.0, 0, { 0, 0, 0, 255 } },
        { "negative opacity is none", { 255, 255, 255, 255 }, 2.0, 85, -1.0, 0, { 255, 255, 255, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = EffectTest::RowFrame({ c.in });
        CDiffuseGlowParams set = GlowOver(1, 1);
        // Without blur the strength comes from the pixel's own luminance, as the numbers in the
        // table assume.
        set.SetBlur(0);
        set.SetIntensity(c.intensity);
        set.SetThreshold(c.threshold);
        set.SetOpacity(c.opacity);
        set.SetColour(c.colour);
        const auto run = RunEffect(set, frame, CRect(0, 0, 1, 1));
        ASSERT_EQ(run.result, CmdResult_Done);
        const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(0, 0));
        EXPECT_EQ(Pixel({ p[0], p[1], p[2], p[3] }), c.out);
    }
}

TEST(DiffuseGlow, BlurredGlowStaysInsideTheProjectFrame)
{
    // A white frame wider than the project: blurred, its luminance is still 255
    // everywhere (the blur counts only pixels of the frame), so every pixel
    // written glows fully; nothing right of the project is written.
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(16, 6, Kernel::PixelFormat_32, true, true);
    bitmap->Clear(0xFFFFFFFF);
    auto frame = EffectTest::FrameOf(bitmap, CRect(0, 0, 16, 6), CRect(0, 0, 16, 6));
    // The project is 10 wide and the frame 16, so the area asked for, x from 2 to 16, must come
    // back cut to 2 to 10.
    CDiffuseGlowParams set = GlowOver(10, 6);
    set.SetBlur(2.0);
    set.SetColour(0x00203040);
    const auto run = RunEffect(set, frame, CRect(2, 1, 16, 6));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(2, 1, 10, 6));
    for (LONG y = 1; y < 6; ++y)
        for (LONG x = 2; x < 10; ++x) {
            const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, y));
            ASSERT_EQ(Pixel({ p[0], p[1], p[2], p[3] }), Pixel({ 0x20, 0x30, 0x40, 255 })) << x << "," << y;
        }
    // x = 12 is in the input bitmap but right of the project, so this also catches a write into
    // the input itself.
    EXPECT_EQ(bitmap->GetBits(CPoint(12, 3))[0], 255);
}

TEST(DiffuseGlow, SetAnswersFollowOpacityThresholdAndIntensity)
{
    CDiffuseGlowParams set;
    EXPECT_FALSE(set.IsIdentity());
    // Each of the first three cases has one field that is enough alone for an identity. The last
    // sits just past all three limits, so the cut for the two reals lies between 0.001 and 0.003.
    struct Case { double opacity; BYTE threshold; double intensity; bool identity; };
    for (const Case& c : { Case { 0.001, 85, 2, true }, Case { 1, 255, 2, true }, Case { 1, 85, 0.001, true },
                           Case { 0.003, 254, 0.003, false } }) {
        set.SetOpacity(c.opacity);
        set.SetThreshold(c.threshold);
        set.SetIntensity(c.intensity);
        EXPECT_EQ(set.IsIdentity(), c.identity) << c.opacity << " " << int(c.threshold) << " " << c.intensity;
    }
    set.SetOpacity(0.8);
    std::unique_ptr<CEffectParams> mixed(set.Mix(0.5));
    EXPECT_DOUBLE_EQ(static_cast<CDiffuseGlowParams&>(*mixed).GetOpacity(), 0.4);

    // Tweens: opacity held to 0..1, threshold rounded within a byte, colours by byte.
    CDiffuseGlowParams from, to;
    from.SetOpacity(0.5);
    to.SetOpacity(1.0);
    from.SetThreshold(200);
    to.SetThreshold(250);
    from.SetColour(0x00000000);
    to.SetColour(0x00FF0080);
    // Past the end, opacity 0.5 + 2 x 0.5 = 1.5 is held to 1 and threshold 200 + 2 x 50 = 300 to
    // 255.
    std::unique_ptr<CEffectParams> past(from.TweenParams(2.0, &to));
    const auto& p = static_cast<CDiffuseGlowParams&>(*past);
    EXPECT_EQ(p.GetOpacity(), 1.0);
    EXPECT_EQ(p.GetThreshold(), 255);
    // By byte, half of 0xFF is 127.5, rounded to 0x80, and half of 0x80 is 0x40. Halving the
    // colour as one number would give 0x007F8040, one byte spilling into the next.
    std::unique_ptr<CEffectParams> half(from.TweenParams(0.5, &to));
    EXPECT_EQ(static_cast<CDiffuseGlowParams&>(*half).GetColour(), 0x00800040u);
    EXPECT_EQ(static_cast<CDiffuseGlowParams&>(*half).GetThreshold(), 225);

    CDiffuseGlowParams blurred;
    blurred.SetBlur(2.0); // radius 6
    // The glow of a pixel reads luminance up to 6 away, so a changed pixel also alters glows up to
    // 6 away: both areas grow alike.
    EXPECT_EQ(blurred.GetRequiredRect(CRect(10, 10, 20, 20)), CRect(4, 4, 26, 26));
    EXPECT_EQ(blurred.GetAffectedRect(CRect(10, 10, 20, 20)), CRect(4, 4, 26, 26));
}

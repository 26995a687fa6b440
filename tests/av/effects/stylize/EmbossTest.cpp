/*
 * Checks the emboss relief, which is the difference between two neighbours on opposite sides of a
 * pixel, scaled by the contrast and centred on 128. The angle and depth fix how far away the
 * neighbours lie, and at the edge of the frame a missing one counts as 128. The tests first pin
 * that shift and the areas derived from it, then run the effect on small frames and compare bytes
 * worked out by hand. The last one compares two runs with each other instead.
 */
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/stylize/EmbossParams.h"

#include <gtest/gtest.h>

#include <random>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;

namespace {

Kernel::CPtr<CVideoFrame> RandomFrame(LONG width, LONG height, unsigned seed)
{
    // The C++ standard fixes the sequence of mt19937, so a seed gives the same frame on every
    // platform. Alpha is random too, and each byte takes the low 8 bits of a draw.
    std::mt19937 random(seed);
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(width, height, Kernel::PixelFormat_32Alpha, true, true);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                bitmap->GetBits(CPoint(x, y))[c] = BYTE(random());
    return EffectTest::FrameOf(bitmap, CRect(0, 0, width, height), CRect(0, 0, width, height));
}

} // namespace

TEST(Emboss, ShiftFollowsAngleAndDepth)
{
    struct Case { double angle, depth; CPoint shift; };
    // The expected shifts are half the depth along the angle, rounded: at 45 degrees and depth
    // 1.5, 0.75 x 0.707 = 0.53 gives 1 on both axes; at 180 degrees and depth 4, 2 x -1 gives -2.
    for (const Case& c : { Case { 45, 1.5, { 1, 1 } }, Case { 0, 1.5, { 1, 0 } }, Case { 90, 1.5, { 0, 1 } },
                           Case { 0, 0, { 0, 0 } }, Case { 180, 4, { -2, 0 } } }) {
        EXPECT_EQ(CEmbossOp::Shift(c.angle, c.depth), c.shift) << c.angle << " " << c.depth;
    }
    CEmbossParams defaults;
    // The area to read grows by 1 on all sides, not just along the shift, because one neighbour
    // lies at plus and the other at minus the shift. The area changed does not grow.
    EXPECT_EQ(defaults.GetRequiredRect(CRect(5, 5, 9, 9)), CRect(4, 4, 10, 10));
    EXPECT_EQ(defaults.GetAffectedRect(CRect(5, 5, 9, 9)), CRect(5, 5, 9, 9));
}

TEST(Emboss, ReliefOfARampAlongTheLight)
{
    // Angle 0, depth 2: the neighbours are the pixels left and right. Contrast 50
    // halves the differences about 128; the edges see one neighbour only.
    auto frame = EffectTest::RowFrame({ { 10, 0, 0, 200 }, { 20, 0, 0, 100 }, { 40, 0, 0, 50 }, { 80, 0, 0, 10 } });
    CEmbossParams set;
    set.SetAngle(0);
    set.SetDepth(2);
    set.SetContrast(50);
    const auto run = RunEffect(set, frame, CRect(0, 0, 4, 1));
    ASSERT_EQ(run.result, CmdResult_Done);
    // Alpha is the mean of the neighbours that exist, not the pixel's own: x = 1 gets (200 + 50) /
    // 2 = 125 and x = 2 gets (100 + 10) / 2 = 55, while x = 0 and x = 3 copy their single
    // neighbour's 100 and 50.
    struct Expect { BYTE blue, green, alpha; };
    // x = 0: only N: round((20 - 128) / 2) + 128 = 74; x = 1: round(30 / 2) + 128 = 143 (halves up);
    // x = 2: 30 + 128; x = 3: only P: round((128 - 40) / 2) + 128 = 172. Green: 0 - 0 or +-128.
    const Expect expect[] = { { 74, 64, 100 }, { 143, 128, 125 }, { 158, 128, 55 }, { 172, 192, 50 } };
    for (LONG x = 0; x < 4; ++x) {
        const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, 0));
        EXPECT_EQ(p[0], expect[x].blue) << x;
        EXPECT_EQ(p[1], expect[x].green) << x;
        EXPECT_EQ(p[3], expect[x].alpha) << x;
    }
}

TEST(Emboss, HugeContrastSaturatesTheRelief)
{
    auto frame = EffectTest::RowFrame({ { 10, 0, 0, 255 }, { 20, 0, 0, 255 }, { 40, 0, 0, 255 } });
    CEmbossParams set;
    set.SetAngle(0);
    set.SetDepth(2);
    // The scaled difference must be limited while it is still a double, as converting an
    // out-of-range double to an integer is undefined. A difference of 0 has to stay 0 even at this
    // factor.
    set.SetContrast(1e300);
    const auto run = RunEffect(set, frame, CRect(0, 0, 3, 1));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(0, 0))[0], 0);   // 20 - 128 < 0
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(1, 0))[0], 255); // 40 - 10 > 0
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(1, 0))[1], 128); // no difference
}

TEST(Emboss, FlatAreasAndZeroDepthGiveMiddleGrey)
{
    struct Case { const char* name; double depth; bool flat; };
    for (const Case& c : { Case { "defaults on a flat frame", 1.5, true }, Case { "depth 0 on any frame", 0.0, false } }) {
        SCOPED_TRACE(c.name);
        auto frame = RandomFrame(6, 5, 7);
        if (c.flat)
            frame->GetBitmap()->Clear(0x80402010);
        // Copied before the run, so the alpha check holds even if the effect works in the frame's
        // own bitmap.
        const Kernel::CPtr<CBitmap> before(static_cast<CBitmap*>(frame->GetBitmap()->Clone()));
        CEmbossParams set;
        set.SetDepth(c.depth);
        const auto run = RunEffect(set, frame, CRect(0, 0, 6, 5));
        ASSERT_EQ(run.result, CmdResult_Done);
        // Inner pixels of a flat frame, every pixel at depth 0.
        const CRect checked = c.flat ? CRect(1, 1, 5, 4) : CRect(0, 0, 6, 5);
        for (LONG y = checked.top; y < checked.bottom; ++y)
            for (LONG x = checked.left; x < checked.right; ++x) {
                const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, y));
                ASSERT_EQ(p[0], 128);
                ASSERT_EQ(p[1], 128);
                ASSERT_EQ(p[2], 128);
                ASSERT_EQ(p[3], before->GetBits(CPoint(x, y))[3]);
            }
    }
}

TEST(Emboss, BlendSourceKeepsPartOfTheFrame)
{
    struct Case { double blendSource; BYTE blue; };
    // One opaque flat frame: the relief is 128 with alpha 255. Blend 100 keeps
    // the frame; blend 50 gives k = 127, w = 127: (128 x 127 + 200 x 128) mixed.
    for (const Case& c : { Case { 100, 200 }, Case { 50, 164 }, Case { 0, 128 }, Case { 250, 200 } }) {
        auto frame = EffectTest::RowFrame({ { 200, 200, 200, 255 }, { 200, 200, 200, 255 }, { 200, 200, 200, 255 } });
        CEmbossParams set;
        set.SetAngle(0);
        set.SetDepth(2);
        set.SetBlendSource(c.blendSource);
        const auto run = RunEffect(set, frame, CRect(0, 0, 3, 1));
        ASSERT_EQ(run.result, CmdResult_Done);
        const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(1, 0));
        EXPECT_EQ(p[0], c.blue) << c.blendSource;
        EXPECT_EQ(p[3], 255) << c.blendSource;
    }
}

TEST(Emboss, AFrameInsideALargerBitmapReadsOnlyItsOwnPixels)
{
    // The same 4 x 3 pixels alone and in the middle of a bitmap whose other
    // pixels are bright: the edges of the relief must not see the bright ones.
    auto alone = RandomFrame(4, 3, 11);
    Kernel::CPtr<CBitmap> big(new CBitmap);
    big->CreateEx(9, 7, Kernel::PixelFormat_32Alpha, true, true);
    big->Clear(0xFFFFFFFF);
    // The pixels are copied before either run, so nothing a run does to its frame can reach the
    // other's input.
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 4; ++x)
            std::copy_n(alone->GetBitmap()->GetBits(CPoint(x, y)), 4, big->GetBits(CPoint(x + 3, y + 2)));
    // The first rectangle picks the frame's part of the bitmap and the second its logical place,
    // so both runs use the same coordinates although the pixels lie 3 right and 2 down in the
    // larger bitmap.
    auto inside = EffectTest::FrameOf(big, CRect(3, 2, 7, 5), CRect(0, 0, 4, 3));
    CEmbossParams set;
    const auto a = RunEffect(set, alone, CRect(0, 0, 4, 3));
    const auto b = RunEffect(set, inside, CRect(0, 0, 4, 3));
    ASSERT_EQ(a.result, CmdResult_Done);
    ASSERT_EQ(b.result, CmdResult_Done);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 4; ++x) {
            const BYTE* p = EffectTest::PixelAt(*a.output, CPoint(x, y));
            const BYTE* q = EffectTest::PixelAt(*b.output, CPoint(x, y));
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(p[c], q[c]) << x << "," << y << " byte " << c;
        }
}

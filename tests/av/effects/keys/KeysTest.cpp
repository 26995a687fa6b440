/*
 * Runs the chroma key and the mask over small one-row frames and compares the resulting bytes with
 * values worked out by hand. The table tests send a single pixel through Keyed, which runs the
 * effect, checks the result code and format, and returns the four output bytes. Tests on wider
 * rows cover the output rectangle and the feather, which one pixel cannot show. The remaining
 * tests call setters and TweenParams directly, without rendering, to fix how one end of a range
 * moves the other and when switches change during a tween.
 */
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;
using Pixel = std::array<BYTE, 4>;

namespace {

// Pixel bytes run blue, green, red, alpha, the reverse of RGB(). The bytes are copied into the
// returned array because p points into the output of run, which ends with this function.
Pixel Keyed(const CEffectParams& set, const Pixel& in)
{
    auto frame = EffectTest::RowFrame({ in });
    const auto run = RunEffect(set, frame, CRect(0, 0, 1, 1));
    // EXPECT is used since the ASSERT macros of gtest only work in functions returning void.
    EXPECT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
    const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(0, 0));
    return { p[0], p[1], p[2], p[3] };
}

} // namespace

TEST(ChromaKey, PixelsByTheirDistanceFromTheKey)
{
    struct Case { const char* name; double low, high; COLORREF seed; bool mask, drain; Pixel in, out; };
    const COLORREF blue = 15812376; // red 24, green 71, blue 241
    // The ends of the range are fractions of 255. At 0.5 that is 127.5, and the hard key cases
    // place the switch between distances 128 and 129. In the drain cases the high end 0.1 is 25.5,
    // and each pixel differs from its key by more than that in some channel (241 - 200 = 41 for
    // the blue key), so it is fully kept and only the drain can change it. Half keyed: green 70 *
    // 128 / 255 gives 35, red 24 * 128 / 255 gives 12.
    const Case cases[] = {
        { "the key itself goes", 0, 1, blue, false, true, { 241, 71, 24, 255 }, { 0, 0, 0, 0 } },
        { "distance 255 stays", 0, 1, RGB(0, 0, 0), false, true, { 255, 10, 10, 255 }, { 255, 10, 10, 255 } },
        { "hard key: distance 128 goes", 0.5, 0.5, RGB(0, 0, 0), false, true, { 128, 0, 0, 255 }, { 0, 0, 0, 0 } },
        { "hard key: distance 129 stays", 0.5, 0.5, RGB(0, 0, 0), false, true, { 129, 0, 0, 255 }, { 129, 0, 0, 255 } },
        // Half transparent with mask 255: the mask shows grey 128, opaque.
        { "mask shown", 0.5, 0.5, RGB(0, 0, 0), true, true, { 255, 0, 0, 128 }, { 128, 128, 128, 255 } },
        { "blue key drains blue to green", 0, 0.1, blue, false, true, { 200, 100, 50, 255 }, { 100, 100, 50, 255 } },
        { "no drain when switched off", 0, 0.1, blue, false, false, { 200, 100, 50, 255 }, { 200, 100, 50, 255 } },
        { "green key drains green to red", 0, 0.1, RGB(0, 255, 0), false, true, { 50, 200, 100, 255 }, { 50, 100, 100, 255 } },
        { "a key neither blue nor green drains nothing", 0, 0.1, RGB(0, 200, 200), false, true, { 200, 100, 50, 255 }, { 200, 100, 50, 255 } },
        // Distance 128 from the blue key with the default range: mask 128. Blue
        // cannot be foreground (0), green and red equal the key's: their
        // foreground times alpha 128.
        // A lower end far below zero: the whole range lies below the key's distance 0.
        { "a range from far below keeps even the key", -1e300, 1, blue, false, true, { 241, 71, 24, 255 }, { 71, 71, 24, 255 } },
        { "half keyed keeps the foreground share", 0, 1, blue, false, true, { 113, 70, 24, 255 }, { 0, 35, 12, 128 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChromaKeyParams set;
        // Each setter may push the other end along, so the last call wins a conflict. Every row
        // has low <= high, so setting high second leaves low as given.
        set.SetLow(c.low);
        set.SetHigh(c.high);
        set.SetSeed(c.seed);
        set.SetMask(c.mask);
        set.SetDrainSeed(c.drain);
        EXPECT_EQ(Keyed(set, c.in), c.out);
    }
}

TEST(ChromaKey, OutputCoversTheRequiredPartOfTheInput)
{
    auto frame = EffectTest::RowFrame({ { 241, 71, 24, 255 }, { 0, 0, 0, 255 }, { 0, 0, 0, 255 }, { 241, 71, 24, 255 } });
    // The default seed is relied on here: it has to remove 241, 71, 24 for the first pixel to come
    // out with alpha 0.
    CChromaKeyParams set;
    // The area asked for reaches two pixels past both ends of the four-pixel row. The output must
    // be cut to the input, 0 to 4, and not padded.
    const auto run = RunEffect(set, frame, CRect(-2, 0, 6, 1));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(0, 0, 4, 1));
    EXPECT_EQ(EffectTest::PixelAt(*run.output, CPoint(0, 0))[3], 0);
    EXPECT_GT(EffectTest::PixelAt(*run.output, CPoint(1, 0))[3], 0);
}

TEST(ChromaKey, FeatherSoftensTheEdgeOfTheMask)
{
    // Half keyed, half kept: with a feather the pixels next to the edge are
    // partly transparent on both sides; without, the edge is hard.
    std::vector<Pixel> row;
    for (int x = 0; x < 12; ++x)
        row.push_back(x < 6 ? Pixel { 241, 71, 24, 255 } : Pixel { 0, 255, 255, 255 });
    for (double feather : { 0.0, 1.5 }) {
        SCOPED_TRACE(feather);
        auto frame = EffectTest::RowFrame(row);
        CChromaKeyParams set;
        // With the high end at 127.5 the second colour, 241 away from the key in blue alone, is
        // fully kept. Without a feather the mask therefore jumps from 0 to 255 between x = 5 and x
        // = 6.
        set.SetHigh(0.5);
        set.SetFeather(feather);
        const auto run = RunEffect(set, frame, CRect(0, 0, 12, 1));
        ASSERT_EQ(run.result, CmdResult_Done);
        const BYTE before = EffectTest::PixelAt(*run.output, CPoint(5, 0))[3];
        const BYTE after = EffectTest::PixelAt(*run.output, CPoint(6, 0))[3];
        if (feather == 0) {
            EXPECT_EQ(before, 0);
            EXPECT_EQ(after, 255);
        } else {
            EXPECT_GT(before, 0);
            EXPECT_LT(after, 255);
        }
    }
}

TEST(ChromaKey, SetKeepsItsRangeOrderedAndTweensByHalves)
{
    CChromaKeyParams set;
    set.SetHigh(0.4);
    // A low end above the high end, 0.7 over 0.4, lifts the high end with it; below, a high end of
    // 0.2 pulls the low end down. The value set last is kept exactly.
    set.SetLow(0.7);
    EXPECT_EQ(set.GetLow(), 0.7);
    EXPECT_EQ(set.GetHigh(), 0.7);
    set.SetHigh(0.2);
    EXPECT_EQ(set.GetLow(), 0.2);

    EXPECT_TRUE(set.UsesVerticalCoherence());
    EXPECT_TRUE(set.Scale(2.0, 3.0));
    set.SetFeather(2);
    EXPECT_FALSE(set.UsesVerticalCoherence());
    // One feather width cannot follow two different factors, so unequal scaling is refused once a
    // feather is set. The refusal must leave the feather alone: the even scaling after it gives 2
    // * 1.5 = 3.
    EXPECT_FALSE(set.Scale(2.0, 3.0));
    EXPECT_TRUE(set.Scale(1.5));
    EXPECT_EQ(set.GetFeather(), 3.0);

    CChromaKeyParams from, to;
    to.SetMask(true);
    to.SetDrainSeed(false);
    to.SetSeed(RGB(255, 255, 255));
    from.SetSeed(RGB(0, 0, 0));
    // Switches have no halfway value: they stay with the starting set below 0.5 and take the
    // target's from 0.5 on. The seed is blended, 0 to 255 at half giving 127.5, rounded to 128.
    std::unique_ptr<CEffectParams> before(from.TweenParams(0.49, &to));
    std::unique_ptr<CEffectParams> at(from.TweenParams(0.5, &to));
    EXPECT_FALSE(static_cast<CChromaKeyParams&>(*before).IsMask());
    EXPECT_TRUE(static_cast<CChromaKeyParams&>(*at).IsMask());
    EXPECT_FALSE(static_cast<CChromaKeyParams&>(*at).IsDrainSeed());
    EXPECT_EQ(static_cast<CChromaKeyParams&>(*at).GetSeed(), RGB(128, 128, 128));
    // A copy starts from a default video part.
    set.SetProgress(0.3);
    EXPECT_EQ(CChromaKeyParams(set).GetProgress(), -1.0);
}

TEST(Mask, ChannelsThroughTheLevelsCurve)
{
    struct Case { const char* name; Channel channel; bool invert; double lowIn, highIn, lowOut, highOut; Pixel in; BYTE alpha; };
    // Inverting gives 255 - 77 = 178. Luminance weighs pure blue to 29 and pure red to 76. The
    // step's output ends are 0.2 * 255 = 51 and 0.8 * 255 = 204. The stretched case is (128 / 255
    // - 0.2) / 0.5 = 0.604, times 255 is 154. Input alpha is 0 in the colour rows, so they also
    // show that it does not weaken the channel read.
    const Case cases[] = {
        { "alpha copied", Channel_Alpha, false, 0, 1, 0, 1, { 1, 2, 3, 77 }, 77 },
        { "alpha inverted", Channel_Alpha, true, 0, 1, 0, 1, { 1, 2, 3, 77 }, 178 },
        { "red", Channel_Red, false, 0, 1, 0, 1, { 10, 20, 30, 0 }, 30 },
        { "green", Channel_Green, false, 0, 1, 0, 1, { 10, 20, 30, 0 }, 20 },
        { "blue", Channel_Blue, false, 0, 1, 0, 1, { 10, 20, 30, 0 }, 10 },
        { "luminance", Channel_Luminance, false, 0, 1, 0, 1, { 255, 0, 0, 0 }, 29 },
        { "an unknown channel reads the luminance", Channel(9), false, 0, 1, 0, 1, { 0, 0, 255, 0 }, 76 },
        // Equal input ends: a step at 128 between the output ends.
        { "step below", Channel_Blue, false, 0.5, 0.5, 0.2, 0.8, { 127, 0, 0, 0 }, 51 },
        { "step above", Channel_Blue, false, 0.5, 0.5, 0.2, 0.8, { 128, 0, 0, 0 }, 204 },
        { "input range stretched", Channel_Blue, false, 0.2, 0.7, 0, 1, { 128, 0, 0, 0 }, 154 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMaskParams set;
        set.SetChannel(c.channel);
        set.SetInvert(c.invert);
        set.SetLowIn(c.lowIn);
        set.SetHighIn(c.highIn);
        set.SetLowOut(c.lowOut);
        set.SetHighOut(c.highOut);
        // The colour is always replaced by white; the channel's value survives only as alpha.
        EXPECT_EQ(Keyed(set, c.in), Pixel({ 255, 255, 255, c.alpha }));
    }
}

TEST(Mask, SettersKeepRangesOrderedAndTweensSwitchByHalves)
{
    CMaskParams set;
    set.SetHighIn(0.4);
    set.SetLowIn(0.7);
    EXPECT_EQ(set.GetHighIn(), 0.7);
    set.SetLowOut(0.5);
    set.SetHighOut(0.2);
    EXPECT_EQ(set.GetLowOut(), 0.2);
    EXPECT_EQ(set.GetHighOut(), 0.2);

    CMaskParams from, to;
    to.SetInvert(true);
    to.SetChannel(Channel_Green);
    to.SetHighIn(0.5);
    std::unique_ptr<CEffectParams> before(from.TweenParams(0.49, &to));
    std::unique_ptr<CEffectParams> at(from.TweenParams(0.5, &to));
    // Neither set was given this channel, so at 0.49 the default of the starting set must still be
    // in place.
    EXPECT_EQ(static_cast<CMaskParams&>(*before).GetChannel(), Channel_Luminance);
    EXPECT_TRUE(static_cast<CMaskParams&>(*at).GetInvert());
    EXPECT_EQ(static_cast<CMaskParams&>(*at).GetChannel(), Channel_Green);
    // The ends of the ranges are blended, not switched: half way from the default 1 to 0.5.
    EXPECT_DOUBLE_EQ(static_cast<CMaskParams&>(*at).GetHighIn(), 0.75);
    EXPECT_FALSE(from.UsesVerticalCoherence());
    Q2DLtPlanar taken;
    EXPECT_TRUE(from.Transform(Q2DLtPlanar(), taken));
}

#include "RunEffect.h"

#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/GreyscaleParams.h"
#include "effects/channels/HSLParams.h"

#include <Kernel/HSL.h>

#include <gtest/gtest.h>

#include <random>
#include <tuple>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RowFrame;
using EffectTest::RunEffect;
using Pixel = std::array<BYTE, 4>;

namespace {

Pixel At(const CVideoFrame& frame, LONG x)
{
    const BYTE* p = frame.GetBitmap()->GetBits(CPoint(frame.GetValidRect().left + x, frame.GetValidRect().top));
    return { p[0], p[1], p[2], p[3] };
}

Pixel RunOne(const CEffectParams& set, const Pixel& in)
{
    auto frame = RowFrame({ in });
    const auto run = RunEffect(set, frame, CRect(0, 0, 1, 1));
    EXPECT_EQ(run.result, CmdResult_Done);
    return At(*run.output, 0);
}

} // namespace

TEST(ChannelMixer, MatricesGiveTheStatedPixels)
{
    struct Case { const char* name; std::vector<std::tuple<int, int, LONG>> set; Pixel in; Pixel out; };
    const Case cases[] = {
        { "identity", {}, { 12, 200, 99, 7 }, { 12, 200, 99, 7 } },
        { "constant 100 on red", { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, { 2, 3, 100 } }, { 12, 200, 99, 7 }, { 0, 0, 255, 7 } },
        { "green inverted", { { 1, 1, -100 }, { 1, 3, 100 } }, { 12, 200, 99, 7 }, { 12, 55, 99, 7 } },
        // Sums past 255 * 256 become 255, negative ones 0.
        { "sum limited", { { 0, 1, 100 }, { 1, 0, -100 } }, { 200, 200, 99, 1 }, { 255, 0, 99, 1 } },
        // 50 percent is 128/256: (128 * 201) >> 8 = 100.
        { "half of blue", { { 0, 0, 50 } }, { 201, 0, 0, 0 }, { 100, 0, 0, 0 } },
        // Red from the old blue and blue from the old red: all three use the input.
        { "swap", { { 0, 0, 0 }, { 0, 2, 100 }, { 2, 2, 0 }, { 2, 0, 100 } }, { 10, 20, 30, 40 }, { 30, 20, 10, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChannelMixerParams set;
        for (const auto& [row, column, value] : c.set)
            set.SetPercentage(row, column, value);
        EXPECT_EQ(RunOne(set, c.in), c.out);
    }
}

TEST(ChannelMixer, TweensRoundHalfUpAndArchiveTheMatrix)
{
    CChannelMixerParams a, b;
    a.SetPercentage(1, 3, 0);
    b.SetPercentage(1, 3, 100);
    Kernel::CPtr<CEffectParams> mid(a.TweenParams(0.505, &b));
    EXPECT_EQ(dynamic_cast<CChannelMixerParams&>(*mid).GetPercentage(1, 3), 51);
    EXPECT_EQ(dynamic_cast<CChannelMixerParams&>(*mid).GetPercentage(0, 0), 100);
    CGreyscaleParams other;
    EXPECT_EQ(a.TweenParams(0.5, &other), nullptr);
    // The identity matrix is still an effect to run; it neither mixes nor merges.
    EXPECT_FALSE(a.IsIdentity());
    EXPECT_EQ(a.Mix(0.5), nullptr);
}

TEST(ChannelMixer, WorksOnlyWhereTheInputCoversAndKeepsTheFrameSize)
{
    CChannelMixerParams set;
    set.SetPercentage(0, 0, 0);
    auto frame = RowFrame({ { 50, 1, 2, 3 }, { 60, 4, 5, 6 } });
    const auto run = RunEffect(set, frame, CRect(1, 0, 4, 1));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(1, 0, 4, 1));
    EXPECT_EQ(At(*run.output, 0), (Pixel { 0, 4, 5, 6 }));
    // Outside the input: transparent black, untouched by the constant-free matrix.
    EXPECT_EQ(At(*run.output, 1), (Pixel { 0, 0, 0, 0 }));
}

TEST(Greyscale, BlendsTowardsTheLuminance)
{
    struct Case { double blend; Pixel in; Pixel out; };
    const Case cases[] = {
        { 1.0, { 0, 0, 255, 128 }, { 76, 76, 76, 128 } },
        { 0.5, { 0, 0, 255, 128 }, { 38, 38, 166, 128 } },
        { 0.0, { 9, 99, 199, 1 }, { 9, 99, 199, 1 } },
        // Beyond 1 each byte overshoots the grey and is held to a byte, never wrapped.
        // Blue: ((76 - 0) * 512 + 128) >> 8 = 152; red: ((76 - 255) * 512 + 65408) >> 8 = -103 -> 0.
        { 2.0, { 0, 0, 255, 128 }, { 152, 152, 0, 128 } },
        // Below 0 each byte moves away from the grey: red 434 -> 255, blue -76 -> 0.
        { -1.0, { 0, 0, 255, 128 }, { 0, 0, 255, 128 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        CGreyscaleParams set;
        set.SetBlend(c.blend);
        EXPECT_EQ(RunOne(set, c.in), c.out);
    }
}

TEST(Greyscale, IdentityMixAndTween)
{
    CGreyscaleParams set;
    set.SetBlend(0.001);
    EXPECT_TRUE(set.IsIdentity());
    set.SetBlend(0.002);
    EXPECT_FALSE(set.IsIdentity());
    set.SetBlend(0.8);
    Kernel::CPtr<CEffectParams> mixed(set.Mix(0.5));
    EXPECT_DOUBLE_EQ(dynamic_cast<CGreyscaleParams&>(*mixed).GetBlend(), 0.4);
    CGreyscaleParams none;
    Kernel::CPtr<CEffectParams> at0(none.TweenParams(0.0, &set)), at1(none.TweenParams(1.0, &set));
    EXPECT_TRUE(*at0 == none);
    EXPECT_TRUE(*at1 == set);
    EXPECT_FALSE(set.UsesVerticalCoherence());
}

TEST(HSL, OffsetsMoveSaturationAndLightness)
{
    const Pixel colours[] = { { 0, 0, 255, 9 }, { 30, 140, 200, 0 }, { 255, 255, 255, 255 }, { 40, 40, 40, 40 } };
    for (const Pixel& in : colours) {
        CHSLParams grey;
        grey.SetSaturation(-1.0);
        const Pixel g = RunOne(grey, in);
        EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]) << int(in[0]);
        EXPECT_EQ(g[3], in[3]);

        CHSLParams light;
        light.SetLightness(1.0);
        EXPECT_EQ(RunOne(light, in), (Pixel { 255, 255, 255, in[3] }));

        // Nothing set: the pixel goes through the two conversions and comes back
        // within the rounding of whole degrees.
        const Pixel same = RunOne(CHSLParams(), in);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(same[size_t(c)], in[size_t(c)], 2);
    }
    // Half a turn takes red to cyan (lightness 127.5 is kept as 128, so red
    // comes back as 1); three half turns are one, as the hue is never wrapped
    // by the effect.
    for (double hue : { 1.0, 3.0, -1.0 }) {
        CHSLParams turn;
        turn.SetHue(hue);
        EXPECT_EQ(RunOne(turn, { 0, 0, 255, 5 }), (Pixel { 255, 255, 1, 5 })) << hue;
    }
}

// One operation runs frame after frame as its parameters change (a tweened
// clip): each frame is its own set's, whatever the operation made before.
TEST(HSL, OneOperationFollowsItsParametersFromFrameToFrame)
{
    const Pixel in { 30, 140, 200, 77 };
    CHSLParams first;
    Kernel::CPtr<CParamsTarget> target(first.CreateTarget());
    Kernel::CPtr<CEffectOp> op(dynamic_cast<CEffectOp*>(target.Get()));
    CBitmapAllocator allocator;
    for (auto [hue, saturation, lightness] : { std::tuple { 1.0, 0.0, 0.0 }, std::tuple { 1.0, 0.0, 0.0 },
                                               std::tuple { 0.3, 0.2, 0.0 }, std::tuple { 0.3, 0.2, -0.1 },
                                               std::tuple { 1.0, 0.0, 0.0 } }) {
        CHSLParams set;
        set.SetHue(hue);
        set.SetSaturation(saturation);
        set.SetLightness(lightness);
        ASSERT_TRUE(set.SetIntoTarget(op));
        auto frame = RowFrame({ in });
        Kernel::CPtr<CVideoFrame> output;
        ASSERT_EQ(op->ProcessFrame(output, frame, &allocator, CRect(0, 0, 1, 1)), CmdResult_Done);
        EXPECT_EQ(At(*output, 0), RunOne(set, in)) << hue << " " << saturation << " " << lightness;
    }
}

// A frame of many colours (rows long enough for the vector paths, every 7th
// byte value on each channel) comes out within 1 of the exact shift of the
// steps the set rounds to, alpha kept.
TEST(HSL, FramesAreWithinOneOfTheExactShift)
{
    std::vector<Pixel> row;
    for (int r = 0; r < 256; r += 7)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 7)
                row.push_back({ BYTE(b), BYTE(g), BYTE(r), BYTE(r ^ g) });
    CHSLParams set;
    set.SetHue(0.3);
    set.SetSaturation(0.2);
    set.SetLightness(-0.05);
    const Kernel::CHSLShift exact(54, 51, -13);
    auto frame = RowFrame(row);
    const auto run = RunEffect(set, frame, CRect(0, 0, LONG(row.size()), 1));
    ASSERT_EQ(run.result, CmdResult_Done);
    int wrong = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        const Pixel made = At(*run.output, LONG(i));
        const COLORREF want = exact(RGB(row[i][2], row[i][1], row[i][0]));
        const int want3[3] = { GetBValue(want), GetGValue(want), GetRValue(want) };
        bool within = made[3] == row[i][3];
        for (int c = 0; c < 3; ++c)
            within = within && std::abs(int(made[size_t(c)]) - want3[c]) <= 1;
        if (!within && ++wrong <= 5)
            ADD_FAILURE() << i << ": " << int(made[0]) << " " << int(made[1]) << " " << int(made[2]);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(HSL, IdentityAndMix)
{
    CHSLParams set;
    EXPECT_TRUE(set.IsIdentity());
    set.SetHue(0.002); // 0.36 degrees rounds to 0
    EXPECT_TRUE(set.IsIdentity());
    set.SetLightness(0.004); // 1.02 steps
    EXPECT_FALSE(set.IsIdentity());
    set.SetHue(0.5);
    set.SetSaturation(-0.3);
    Kernel::CPtr<CEffectParams> half(set.Mix(0.5));
    const auto& h = dynamic_cast<CHSLParams&>(*half);
    EXPECT_DOUBLE_EQ(h.GetHue(), 0.25);
    EXPECT_DOUBLE_EQ(h.GetSaturation(), -0.15);
    EXPECT_DOUBLE_EQ(h.GetLightness(), 0.002);
}

TEST(KernelHSL, ConversionsAtKnownColours)
{
    struct Case { COLORREF rgb; int h, s, l; };
    const Case cases[] = {
        { RGB(255, 0, 0), 0, 255, 128 },   { RGB(0, 255, 0), 120, 255, 128 }, { RGB(0, 0, 255), 240, 255, 128 },
        { RGB(255, 255, 255), 0, 0, 255 }, { RGB(0, 0, 0), 0, 0, 0 },         { RGB(128, 128, 128), 0, 0, 128 },
    };
    for (const Case& c : cases) {
        int h, s, l;
        Kernel::RGBToHSL(c.rgb, h, s, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
    }
    // Any hue is taken modulo one turn.
    EXPECT_EQ(Kernel::HSLToRGB(-120, 255, 128), Kernel::HSLToRGB(240, 255, 128));
    EXPECT_EQ(Kernel::HSLToRGB(720 + 120, 255, 128), Kernel::HSLToRGB(120, 255, 128));
    EXPECT_EQ(Kernel::HSLToRGB(120, 255, 128), RGB(1, 255, 1)); // lightness 128/255 is just above a half
    EXPECT_EQ(Kernel::HSLToRGB(1.0 / 3.0, 1.0, 0.5), RGB(0, 255, 0));
    EXPECT_EQ(Kernel::HSLToRGB(0.0, 0.0, 1.0), RGB(255, 255, 255));
}

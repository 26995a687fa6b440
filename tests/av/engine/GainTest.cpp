/*
 * Checks the arithmetic of levels: fader positions against decibels and linear factors, gain
 * objects built on those conversions, pan matrices, and the comma-separated text form of an audio
 * format. Minus infinity decibels stands for silence throughout, and corresponds to fader position
 * -1 and linear factor 0. The tests share just the infinity constant and can run in any order.
 */
#include "engine/formats/AudioFormatString.h"
#include "engine/audio/FaderLaw.h"
#include "engine/audio/Gain.h"
#include "engine/audio/PanLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuarnAV;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(FaderLaw, PositionsAndLevelsAtTheirStatedPoints)
{
    EXPECT_EQ(FaderPosTodB20Safe(-1.0), -kInf);
    EXPECT_EQ(FaderPosTodB20Safe(0.0), 0.0);
    // 18.0618 is 60 times log10(2), and the negative half of the travel mirrors the positive one.
    // At -60 dB the position is 10^(-60/60) - 1 = -0.9.
    EXPECT_NEAR(FaderPosTodB20Safe(0.5), 18.0618, 1e-4);
    EXPECT_NEAR(FaderPosTodB20Safe(-0.5), -18.0618, 1e-4);
    EXPECT_EQ(dB20ToFaderPosSafe(kInf), 1.0);
    EXPECT_EQ(dB20ToFaderPosSafe(-kInf), -1.0);
    EXPECT_NEAR(dB20ToFaderPosSafe(-60.0), -0.9, 1e-12);
    EXPECT_EQ(dB20ToFaderPosSafe(0.0), 0.0);
    // The positions stay inside the open range, where the decibel value is finite and can be
    // converted back. The silent end is checked separately after the loop.
    for (double pos : { -0.9, -0.3, 0.0, 0.2, 0.7 }) {
        EXPECT_NEAR(dB20ToFaderPos(FaderPosTodB20(pos)), pos, 1e-12);
        EXPECT_NEAR(FaderPosToLinear(pos), std::pow(10.0, FaderPosTodB20(pos) / 20.0), 1e-12);
    }
    EXPECT_EQ(FaderPosToLinear(-1.0), 0.0);
}

TEST(Gain, SilenceUnityAndLinearFactors)
{
    CGain silence = CGain::GetMinusInf();
    EXPECT_TRUE(silence.IsMinusInf());
    EXPECT_EQ(silence.GetLinear(), 0.0);
    EXPECT_EQ(silence.GetFaderPos(), -1.0);
    EXPECT_TRUE(silence == CGain::GetMinusInf());
    // A very low but finite level must not count as silence, whichever side of the comparison it
    // stands on.
    EXPECT_FALSE(silence == CGain(-1000.0));
    EXPECT_FALSE(CGain(-1000.0) == silence);

    CGain g;
    g.SetLinear(0.0);
    EXPECT_TRUE(g.IsMinusInf());
    g.SetLinear(2.0);
    EXPECT_NEAR(g.GetdB(), 6.0206, 1e-4);
    EXPECT_NEAR(g.GetLinear(), 2.0, 1e-12);

    // Comparisons allow a small tolerance in decibels: a difference of 0.0000005 counts as equal,
    // while 0.00001 does not.
    EXPECT_TRUE(CGain(0.0000005).IsUnity());
    EXPECT_FALSE(CGain(0.00001).IsUnity());
    EXPECT_TRUE(CGain(3.0) == CGain(3.0000005));
}

TEST(Gain, SumsInDecibelsKeepSilence)
{
    CGain sum = CGain(-6.0) + CGain(2.5);
    EXPECT_DOUBLE_EQ(sum.GetdB(), -3.5);
    // Adding minus and plus infinity as plain doubles gives NaN, so silence has to win explicitly.
    EXPECT_TRUE((CGain::GetMinusInf() + CGain(kInf)).IsMinusInf());
    CGain g(1.0);
    g += CGain::GetMinusInf();
    EXPECT_TRUE(g.IsMinusInf());
    EXPECT_NEAR(CGain::FromFaderPos(0.5).GetdB(), 18.0618, 1e-4);
    g.SetFaderPos(-1.0);
    EXPECT_TRUE(g.IsMinusInf());
}

TEST(PanLaw, MatricesAtTheEndsAndTheCentre)
{
    const double minus3dB = std::pow(10.0, -3.0 / 20.0);
    struct Case {
        double pan;
        LONG mode;
        double want[4]; // linear g0, g1, g2, g3
    };
    const Case cases[] = {
        { 0.0, 2, { minus3dB, 0, 0, minus3dB } },
        { -1.0, 2, { 1, 0, 0, 0 } },
        { 1.0, 2, { 0, 0, 0, 1 } },
        { 0.0, 3, { 0.5011872336272722, 0, 0, 0.5011872336272722 } },
        { 0.0, 1, { 1, 0, 0, 1 } },
        { -1.0, 0, { 1, 1, 0, 0 } },
        { 0.0, 0, { 1, 0, 0, 1 } },
        { 1.0, 0, { 0, 0, 1, 1 } },
        { -1.0, 4, { 1, 0, 1, 0 } },
        { 1.0, 4, { 0, 1, 0, 1 } },
    };
    for (const Case& c : cases) {
        double g[4];
        CPanLaw(c.pan, c.mode).GetGainMatrix(g);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(g[i], c.want[i], 1e-12) << "pan " << c.pan << " mode " << c.mode << " g" << i;
    }
    // Mode 9 is not among the modes in the table. The call leaves the array alone, which the
    // starting 7 makes visible.
    double untouched[4] = { 7, 7, 7, 7 };
    CPanLaw(0.3, 9).GetFaderMatrix(untouched);
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(CPanLaw(0, 2).GetCentreAttenuation(), -3.0);
    EXPECT_EQ(CPanLaw(0, 3).GetCentreAttenuation(), -6.0);
    EXPECT_EQ(CPanLaw(0, 4).GetCentreAttenuation(), 0.0);
}

TEST(AudioFormatString, PacksAndUnpacksUpToTheFirstMissingComma)
{
    EXPECT_EQ(PackAudioFormatString(128000, 44100, 16, -2), CString(L"128000,44100,16,-2"));
    struct Case {
        const wchar_t* text;
        LONG want[4];
    };
    // A field counts only when a comma ends it, except the fourth, which may end the text. So
    // "5,6" yields 5 and then zeros, and an empty first field stops the reading at once. In the
    // last row spaces, a plus sign and trailing letters are tolerated, and a number too large for
    // a LONG becomes 2147483647.
    const Case cases[] = {
        { L"128000,44100,16,2", { 128000, 44100, 16, 2 } },
        { L"5,6", { 5, 0, 0, 0 } },
        { L"5,6,7", { 5, 6, 0, 0 } },
        { L",1,2,3", { 0, 0, 0, 0 } },
        { L"12345", { 0, 0, 0, 0 } },
        { L"", { 0, 0, 0, 0 } },
        { L" 7x, -8 ,+9,99999999999", { 7, -8, 9, 2147483647 } },
    };
    for (const Case& c : cases) {
        // Starting at 1 shows that missing fields are really set to 0 and not just left alone.
        LONG v[4] = { 1, 1, 1, 1 };
        UnpackAudioFormatString(c.text, v[0], v[1], v[2], v[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.want[i]) << "\"" << testing::PrintToString(std::wstring(c.text)) << "\" field " << i;
    }
    LONG a = 1, b = 1, c = 1, d = 1;
    UnpackAudioFormatString(nullptr, a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
}

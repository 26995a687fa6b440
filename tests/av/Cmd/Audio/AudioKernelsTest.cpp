// The engine's sample arithmetic: conversions between 16-bit, 8-bit and float
// samples, rounding ties to even, clamping, the zero and unity gain
// thresholds, masked adds, resampling offsets and the mask operations.
#include "AudioTestSupport.h"

#include "Cmd/Audio/AudioUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTest;
namespace U = QuarnAV::Cmd::Audio::AudioUtils;

// Each row sends one sample through Add or Copy into a one-sample float buffer that already holds
// a value. Into float both calls sum, so what was there before counts towards the result.
TEST(AudioKernels, IntegerToFloatScalesAndAddsToTheDestination)
{
    struct Case {
        const char* what;
        bool add;
        bool eightBit;
        int sample;
        float before;
        double gain;
        float expected;
    };
    // 16-bit samples divide by 32768 and 8-bit ones by 128 after taking off 128. So 16384 at gain
    // 0.5 gives 0.5 * 0.5 = 0.25, and 255 at gain 0.5 gives 127 / 128 * 0.5, about 0.496. In the
    // third row 0.25 + 0.5 makes 0.75.
    const Case cases[] = {
        { "16-bit half scale at gain 0.5", true, false, 16384, 0.0f, 0.5, 0.25f },
        { "16-bit full negative", false, false, -32768, 0.0f, 1.0, -1.0f },
        { "the copy adds to what is there", false, false, 16384, 0.25f, 1.0, 0.75f },
        { "8-bit 128 is silence", true, true, 128, 0.0f, 1.0, 0.0f },
        { "8-bit 255", true, true, 255, 0.0f, 0.5, float(0.5 * 127.0 / 128.0) },
        { "8-bit 0", false, true, 0, 0.0f, 1.0, -1.0f },
        { "a gain of 1e-25 adds nothing", true, false, 16384, 0.125f, 1e-25, 0.125f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kernel::CPtr<CAudioBuffer> d = FloatBuffer({ { c.before } });
        Kernel::CPtr<CAudioBuffer> s = c.eightBit ? UInt8Buffer({ { BYTE(c.sample) } }) : Int16Buffer({ { short(c.sample) } });
        // After the two buffers come the two channels, the first destination sample, the count,
        // the first source sample and the gain. Add and Copy share this order.
        const bool done = c.add ? U::Add(*d, *s, 0, 0, 0, 1, 0, c.gain) : U::Copy(*d, *s, 0, 0, 0, 1, 0, c.gain);
        // A gain too small to matter still counts as success, so the 1e-25 row must return true as
        // well.
        EXPECT_TRUE(done);
        EXPECT_NEAR(F(*d, 0, 0), c.expected, 1e-6);
    }
}

TEST(AudioKernels, FloatTo16BitRoundsTiesToEvenAndClamps)
{
    struct Case {
        float sample;
        short expected;
    };
    // Scaling is by 32768, so 1.0 lands on 32768, one past the largest short, and is clamped,
    // while -1.0 fits exactly. The ties tell the rounding apart: rounding halves up would turn 0.5
    // into 1 and 2.5 into 3, where ties to even give 0 and 2.
    const Case cases[] = {
        { 1.0f, 32767 }, { -1.0f, -32768 }, { 0.5f / 32768, 0 }, { 1.5f / 32768, 2 }, { 2.5f / 32768, 2 },
        { -0.5f / 32768, 0 }, { -1.5f / 32768, -2 }, { 4.0f, 32767 }, { 0.25f, 8192 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        // The 111 must be gone afterwards: a copy into 16 bits replaces the sample, unlike a copy
        // into float, which adds to it.
        Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { 111 } });
        Kernel::CPtr<CAudioBuffer> s = FloatBuffer({ { c.sample } });
        ASSERT_TRUE(U::Copy(*d, *s, 0, 0, 0, 1, 0, 1.0));
        EXPECT_EQ(S(*d, 0, 0), c.expected);
    }
}

TEST(AudioKernels, SixteenBitAddsSaturate)
{
    struct Case {
        short before;
        short sample;
        double gain;
        short expected;
    };
    // The sum has to be formed wider than 16 bits and then clamped. 30000 + 30000 is 60000, which
    // would wrap to -5536 in a short.
    const Case cases[] = {
        { 30000, 30000, 1.0, 32767 },
        { -30000, -30000, 1.0, -32768 },
        { 100, 3, 0.5, 102 },  // 1.5 to the even 2
        { 100, 5, 0.5, 102 },  // 2.5 to the even 2
        { 7, 9, 1.0000005, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { c.before } });
        Kernel::CPtr<CAudioBuffer> s = Int16Buffer({ { c.sample } });
        ASSERT_TRUE(U::Add(*d, *s, 0, 0, 0, 1, 0, c.gain));
        EXPECT_EQ(S(*d, 0, 0), c.expected);
    }
    // A float added into 16 bits is scaled, rounded and clamped.
    Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { 100, 32000 } });
    // 0.5 becomes 16384. The first sum, 16484, fits; the second, 32000 + 16384 = 48384, does not
    // and stops at 32767.
    Kernel::CPtr<CAudioBuffer> s = FloatBuffer({ { 0.5f, 0.5f } });
    ASSERT_TRUE(U::Add(*d, *s, 0, 0, 0, 2, 0, 1.0));
    EXPECT_EQ(S(*d, 0, 0), 100 + 16384);
    EXPECT_EQ(S(*d, 0, 1), 32767);
}

TEST(AudioKernels, GainsWithinAMillionthOfOneAreExactlyOne)
{
    // 1.0000005 as a float multiplier would move 1.0 off itself.
    for (double gain : { 1.0, 1.0000005, 0.9999995 }) {
        // The comparison below is exact, not within a tolerance, so it passes only if a gain this
        // close to one skips the multiplication or is replaced by one.
        Kernel::CPtr<CAudioBuffer> d = FloatBuffer({ { 0.0f } });
        Kernel::CPtr<CAudioBuffer> s = FloatBuffer({ { 1.0f } });
        ASSERT_TRUE(U::Add(*d, *s, 0, 0, 0, 1, 0, gain));
        EXPECT_EQ(F(*d, 0, 0), 1.0f) << gain;
    }
    Kernel::CPtr<CAudioBuffer> d = FloatBuffer({ { 0.0f } });
    Kernel::CPtr<CAudioBuffer> s = FloatBuffer({ { 1.0f } });
    // This gain is ten millionths away from one, outside the threshold, so it must act as an
    // ordinary float multiplier.
    ASSERT_TRUE(U::Add(*d, *s, 0, 0, 0, 1, 0, 1.00001));
    EXPECT_EQ(F(*d, 0, 0), float(1.00001));
}

TEST(AudioKernels, MaskedAddsWeighEachSample)
{
    // Half scale is 16384 in 16 bits, 192 in 8 bits (64 / 128) and 0.5 in float, so one set of
    // expected values serves all three source formats.
    Kernel::CPtr<CAudioBuffer> mask = FloatBuffer({ { 1.0f, 0.5f, 0.0f } });
    Kernel::CPtr<CAudioBuffer> from16 = Int16Buffer({ { 16384, 16384, 16384 } });
    Kernel::CPtr<CAudioBuffer> from8 = UInt8Buffer({ { 192, 192, 192 } });
    Kernel::CPtr<CAudioBuffer> fromFloat = FloatBuffer({ { 0.5f, 0.5f, 0.5f } });
    for (CAudioBuffer* source : { from16.Get(), from8.Get(), fromFloat.Get() }) {
        Kernel::CPtr<CAudioBuffer> d = FloatBuffer({ { 0.0f, 0.0f, 0.0f, 0.0f } });
        // Destination from 1, source from 0, mask from 0.
        ASSERT_TRUE(U::MaskedAdd(*d, *source, *mask, 0, 0, 0, 1, 3, 0, 0, 2.0));
        // Sample 0 lies before the span and stays as it was. The others are source times mask
        // times gain: 0.5 * 1 * 2 = 1, 0.5 * 0.5 * 2 = 0.5, and 0 where the mask is 0.
        EXPECT_FLOAT_EQ(F(*d, 0, 0), 0.0f);
        EXPECT_FLOAT_EQ(F(*d, 0, 1), 1.0f);
        EXPECT_FLOAT_EQ(F(*d, 0, 2), 0.5f);
        EXPECT_FLOAT_EQ(F(*d, 0, 3), 0.0f);
    }
}

TEST(AudioKernels, EightBitOutputIsUnsignedAroundHalfScale)
{
    Kernel::CPtr<CAudioBuffer> d = UInt8Buffer({ { 0, 0, 0, 0, 0 } });
    Kernel::CPtr<CAudioBuffer> s = FloatBuffer({ { 0.0f, 1.0f, -1.0f, 0.5f, -0.25f } });
    ASSERT_TRUE(U::Copy(*d, *s, 0, 0, 0, 5, 0, 1.0));
    // A float maps to 128 + 128 * sample: 0.5 gives 192 and -0.25 gives 96, while 1.0 would be 256
    // and is clamped to 255.
    const BYTE expected[] = { 128, 255, 0, 192, 96 };
    for (DWORD i = 0; i < 5; ++i)
        EXPECT_EQ(U8(*d, 0, i), expected[i]) << i;
    // One 8-bit step is 256 16-bit steps, so a sample of 256 comes out one above the middle, at
    // 129.
    Kernel::CPtr<CAudioBuffer> s16 = Int16Buffer({ { -32768, 32767, 256 } });
    ASSERT_TRUE(U::Copy(*d, *s16, 0, 0, 0, 3, 0, 1.0));
    EXPECT_EQ(U8(*d, 0, 0), 0);
    EXPECT_EQ(U8(*d, 0, 1), 255);
    EXPECT_EQ(U8(*d, 0, 2), 129);
}

TEST(AudioKernels, RefusedWorkLeavesTheDestinationAlone)
{
    // The scope must exist before the first refused call, since the counts below cover the
    // messages kept from here on.
    MessageScope scope;
    Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { 5, 6 } });
    Kernel::CPtr<CAudioBuffer> s = Int16Buffer({ { 9, 9 } });
    // No arithmetic for a scaled 16-bit copy: the message, nothing changed.
    EXPECT_FALSE(U::Copy(*d, *s, 0, 0, 0, 2, 0, 0.5));
    EXPECT_EQ(scope.Messages().Count(), 1u);
    EXPECT_NE(scope.Messages().Last().Find(_T("AudioKernels(")), -1);
    EXPECT_NE(scope.Messages().Last().Find(_T("QUARNAV feature not implemented!")), -1);
    // Spans outside a buffer, or a channel it lacks, write nothing and say no more.
    EXPECT_FALSE(U::Add(*d, *s, 0, 0, 1, 2, 0, 1.0));
    EXPECT_FALSE(U::Add(*d, *s, 0, 0, 0, 2, 1, 1.0));
    EXPECT_FALSE(U::Add(*d, *s, 1, 0, 0, 1, 0, 1.0));
    // In 32 bits 0xFFFFFFFF + 2 wraps round to 1, which looks like an end inside the two-sample
    // buffer. A range check that adds start and count in a DWORD would let this through.
    EXPECT_FALSE(U::Add(*d, *s, 0, 0, 0xFFFFFFFFu, 2, 0, 1.0));
    EXPECT_EQ(S(*d, 0, 0), 5);
    EXPECT_EQ(S(*d, 0, 1), 6);
    // The count is still one, so the four refusals for bad spans and channels were silent.
    EXPECT_EQ(scope.Messages().Count(), 1u);
}

TEST(AudioKernels, ConvertBufferCopiesAlikeBuffersWholeAndSpreadsMono)
{
    Kernel::CPtr<CAudioBuffer> stereo = Int16Buffer({ { 1, 2, 3 }, { -1, -2, -3 } });
    Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { 0, 0, 0, 0 }, { 0, 0, 0, 0 } });
    // Two samples go from source position 1 to destination position 1 in both channels;
    // destination samples 0 and 3 are outside the span and keep their zeros.
    ASSERT_TRUE(U::ConvertBuffer(*d, *stereo, 1, 2, 1, 1.0));
    EXPECT_EQ(S(*d, 0, 0), 0);
    EXPECT_EQ(S(*d, 0, 1), 2);
    EXPECT_EQ(S(*d, 1, 2), -3);
    EXPECT_EQ(S(*d, 1, 3), 0);

    // Here both the format and the channel count differ: the single source channel is converted,
    // 8192 / 32768 = 0.25, and written to each destination channel.
    Kernel::CPtr<CAudioBuffer> mono = Int16Buffer({ { 8192, -8192 } });
    Kernel::CPtr<CAudioBuffer> f = FloatBuffer({ { 0, 0 }, { 0, 0 } });
    ASSERT_TRUE(U::ConvertBuffer(*f, *mono, 0, 2, 0, 1.0));
    for (int c = 0; c < 2; ++c) {
        EXPECT_FLOAT_EQ(F(*f, c, 0), 0.25f);
        EXPECT_FLOAT_EQ(F(*f, c, 1), -0.25f);
    }
}

TEST(AudioKernels, ResamplingReadsAroundTheTransformedPosition)
{
    // The right channel is the negated left, which shows how halves round below zero. The odd
    // value 201 is what produces halves at all.
    Kernel::CPtr<CAudioBuffer> s = Int16Buffer({ { 0, 100, 201, 300, 400 }, { 0, -100, -201, -300, -400 } });
    CResampleKernel_Bins tent;
    tent.SetSamplesPerPoint(512);
    tent.SetFilterKernel(Raster::FilterKernel_Tent, 0.0, 1e300);
    ASSERT_TRUE(tent.Init());
    tent.SampleBins();

    struct Case {
        const char* what;
        const CResampleKernel_Bins* kernel;
        double translation;
        LONG first, end;
        // Per channel; -7 is a sample left unwritten.
        std::vector<short> left, right;
    };
    // The transform takes an output position to a source position. The pair -1, -1 sets no limit,
    // while 1, 3 admits source samples 1 and 2 only. Half way, the tent weighs two neighbours
    // equally: (100 + 201) / 2 = 150.5 goes up to 151, and -150.5 goes up to -150. At the last
    // output only 400 * 0.5 = 200 remains, because the weights are not rescaled.
    const Case cases[] = {
        { "nearest, half a sample on: the next sample", nullptr, 0.5, -1, -1, { 100, 201, 300, 400, -7 },
          { -100, -201, -300, -400, -7 } },
        { "nearest, within the valid samples only", nullptr, 0.0, 1, 3, { -7, 100, 201, -7, -7 },
          { -7, -100, -201, -7, -7 } },
        { "tent at whole samples: the samples", &tent, 0.0, -1, -1, { 0, 100, 201, 300, 400 },
          { 0, -100, -201, -300, -400 } },
        // Taps past the end are cut, not made up for.
        { "tent half way: the mean, halves up", &tent, 0.5, -1, -1, { 50, 151, 251, 350, 200 },
          { -50, -150, -250, -350, -200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The -7 is not a value any case can produce, so finding it means the sample was never
        // written.
        Kernel::CPtr<CAudioBuffer> d = Int16Buffer({ { -7, -7, -7, -7, -7 }, { -7, -7, -7, -7, -7 } });
        ASSERT_TRUE(U::Resample(*d, *s, 0, 5, CTimeXForm(1.0, CDouble128(c.translation)), c.kernel, c.first, c.end));
        for (DWORD i = 0; i < 5; ++i) {
            EXPECT_EQ(S(*d, 0, i), c.left[i]) << i;
            EXPECT_EQ(S(*d, 1, i), c.right[i]) << i;
        }
    }
}

TEST(AudioKernels, ResamplingIntoFloatConvertsEachChannel)
{
    Kernel::CPtr<CAudioBuffer> s16 = Int16Buffer({ { 0, 16384, -16384, 8192 } });
    Kernel::CPtr<CAudioBuffer> s8 = UInt8Buffer({ { 128, 192, 64, 160 } });
    for (CAudioBuffer* s : { s16.Get(), s8.Get() }) {
        // Half the rate, no filter: samples 0, 2 of the source; mono spread to both channels.
        Kernel::CPtr<CAudioBuffer> d = FloatBuffer({ { 9, 9, 9 }, { 9, 9, 9 } });
        // Outputs 0, 1 and 2 read source positions 0, 2 and 4. Sample 2 is -16384 in 16 bits and
        // 64 in 8 bits, both -0.5 as float.
        ASSERT_TRUE(U::Resample(*d, *s, 0, 3, CTimeXForm(2.0, CDouble128(0.0)), nullptr, -1, -1));
        for (int c = 0; c < 2; ++c) {
            EXPECT_FLOAT_EQ(F(*d, c, 0), 0.0f);
            EXPECT_FLOAT_EQ(F(*d, c, 1), -0.5f);
            EXPECT_FLOAT_EQ(F(*d, c, 2), 9.0f); // sample 4 does not exist
        }
    }
}

TEST(AudioKernels, MaskOperationsMultiplyTwoByTwoMatricesPerSample)
{
    U::CMatrix a(2, 2);
    a(0, 0) = 1; a(0, 1) = 2; a(1, 0) = 3; a(1, 1) = 4;
    U::CMatrix b(2, 2);
    b(0, 0) = 0; b(0, 1) = 1; b(1, 0) = 1; b(1, 1) = 0;
    // The four channels hold the matrix elements row by row, one matrix per sample.
    Kernel::CPtr<CAudioBuffer> q = FloatBuffer({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } });
    ASSERT_TRUE(U::FillWithMatrix(*q, a));
    // b x a swaps the rows: row 0 is (3, 4).
    ASSERT_TRUE(U::MultiplyByMatrix(*q, b));
    // The order of the product matters: the argument stands on the left. With a x b the columns
    // would swap instead, giving 2, 1, 4, 3.
    const float swapped[] = { 3, 4, 1, 2 };
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(F(*q, k, 1), swapped[k]) << k;
    Kernel::CPtr<CAudioBuffer> v = FloatBuffer({ { 2.0f, 0.5f } });
    // Each factor scales all four elements of its own sample: 3 * 2 = 6 in sample 0, 2 * 0.5 = 1
    // in sample 1.
    ASSERT_TRUE(U::MultiplyByFactors(*q, *v));
    EXPECT_FLOAT_EQ(F(*q, 0, 0), 6.0f);
    EXPECT_FLOAT_EQ(F(*q, 3, 1), 1.0f);

    // A pan line from full left to full right in mode 1.
    CLineEnvelope pan(-1.0, 2.0);
    // The envelope is -1 at sample 0 and 1 at sample 1, and the matrices left by the steps above
    // are overwritten, not multiplied.
    ASSERT_TRUE(U::SetFromPanEnvelope(*q, pan, 1));
    const float left[] = { 1, 0, 0, 0 }, right[] = { 0, 0, 0, 1 };
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(F(*q, k, 0), left[k], 1e-6) << k;
        EXPECT_NEAR(F(*q, k, 1), right[k], 1e-6) << k;
    }
    // Volume as fader positions: -1 is silence, 0 unity, -0.5 an eighth.
    CLineEnvelope volume(-1.0, 0.5);
    // The offsets 0, 1 and 2 give -1, -0.5 and 0. All three results fit the cube of 1 + position:
    // 0.5 cubed is 0.125.
    Kernel::CPtr<CAudioBuffer> f = FloatBuffer({ { 9, 9, 9 } });
    ASSERT_TRUE(U::SetFromVolumeEnvelope(*f, volume));
    EXPECT_FLOAT_EQ(F(*f, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(F(*f, 0, 1), 0.125f);
    EXPECT_FLOAT_EQ(F(*f, 0, 2), 1.0f);
    ASSERT_TRUE(U::MultiplyByVolumeEnvelope(*f, volume));
    EXPECT_FLOAT_EQ(F(*f, 0, 1), 0.125f * 0.125f);
}

TEST(AudioKernels, PanMatricesFollowThePanLaw)
{
    // Minus 3 dB as an amplitude factor, about 0.708.
    const double centre3 = std::pow(10.0, -3.0 / 20.0);
    struct Case {
        double pan;
        int mode;
        double g[4];
    };
    // The gains are listed row by row. At the centre, mode 2 lowers both sides by 3 dB and mode 1
    // leaves them at unity. Mode 99 is none of the known ones and gives the identity even at pan
    // 0.3.
    const Case cases[] = {
        { 0.0, 2, { centre3, 0, 0, centre3 } },
        { 0.0, 1, { 1, 0, 0, 1 } },
        { -1.0, 1, { 1, 0, 0, 0 } },
        { 1.0, 0, { 0, 0, 1, 1 } },
        { -1.0, 4, { 1, 0, 1, 0 } },
        { 0.3, 99, { 1, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        const U::CMatrix m = U::PanMatrix(c.pan, c.mode);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(m(k / 2, k % 2), c.g[k], 1e-6) << c.pan << " mode " << c.mode << " element " << k;
    }
}

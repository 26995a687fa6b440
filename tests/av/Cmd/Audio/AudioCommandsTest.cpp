// The audio commands: their shared base (pins, configurations, in-place work,
// cost, names, refusal to be stored), silence, addition with and without a
// mask, the mask's analysis and per-sample data, the meter and the block's
// conversion to the output format.
#include "AudioTestSupport.h"

#include "Cmd/Audio/Add.h"
#include "Cmd/Audio/AudioConfig.h"
#include "Cmd/Audio/AudioUtils.h"
#include "Cmd/Audio/EffectCmd.h"
#include "Cmd/Audio/FileSource.h"
#include "Cmd/Audio/Mask.h"
#include "Cmd/Audio/Meter.h"
#include "Cmd/Audio/NullSource.h"
#include "Cmd/Audio/TerminateCmd.h"

#include "Cmd/Video/VideoConfig.h"
#include "Cmd/Video/VideoData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace AudioTest;

namespace {

// Two inputs, one output, nothing to do: for the base's behaviour.
class CTwoInOne : public CAudioCmd
{
public:
    CTwoInOne() : CAudioCmd(2, 1) {}
    CmdResult Execute() override { return CmdResult::Done; }
};

// Doubles every float sample.
class CDouble : public CEffectCmd
{
public:
    // Out and in may be the same frame. That works because each sample is read before its own
    // place is written and no other sample depends on it.
    CmdResult Process(CAudioFrame* out, CAudioFrame* in) override
    {
        const CAudioBuffer* from = in->GetBuffer();
        CAudioBuffer* to = out->GetBuffer();
        for (int c = 0; c < from->GetChannelCount(); ++c)
            for (DWORD i = 0; i < from->GetSampleCount(); ++i)
                *to->GetDataFloat(c, i) = 2.0f * *from->GetDataFloat(c, i);
        return CmdResult::Done;
    }
};

// The order is fixed: the tests below index their tables of names, source paths and reports by
// position in this list.
std::vector<std::unique_ptr<CAudioCmd>> EveryCommand()
{
    std::vector<std::unique_ptr<CAudioCmd>> all;
    all.emplace_back(new CAdd);
    all.emplace_back(new CMask);
    all.emplace_back(new CMeter);
    all.emplace_back(new CNullSource);
    all.emplace_back(new CTerminateCmd);
    all.emplace_back(new CFileSource);
    return all;
}

// Executes the command on inputs fed by hand, without pulling on anything upstream. A failure is
// recorded but does not stop the test, so callers assert on the frame before they read it where it
// may be null.
Kernel::CPtr<CAudioFrame> Executed(CCmd& cmd)
{
    EXPECT_EQ(cmd.Execute(), CmdResult::Done);
    return OutputFrame(cmd);
}

} // namespace

TEST(AudioConfig, RangesMergeAndContain)
{
    const CAudioConfig fresh;
    // A new configuration asks for an empty range that already has the half-open form.
    EXPECT_EQ(fresh.GetRange(), Samples(0, 0));
    EXPECT_TRUE(fresh.GetRange().IsClosedOnLeft());
    EXPECT_FALSE(fresh.GetRange().IsClosedOnRight());

    CAudioConfig merged(Samples(0, 5));
    merged.Merge(CAudioConfig(Samples(10, 20)));
    // Merging gives the span from the lowest start to the highest end, so the gap between 5 and 10
    // is taken in as well.
    EXPECT_EQ(merged.GetRange(), Samples(0, 20));
    // A configuration of another kind leaves the range as it was.
    merged.Merge(QuarnAV::Cmd::Video::CVideoConfig());
    EXPECT_EQ(merged.GetRange(), Samples(0, 20));

    const CAudioConfig ten(Samples(0, 10));
    const CAudioConfig inside(Samples(2, 5)), across(Samples(5, 15));
    const QuarnAV::Cmd::Video::CVideoConfig video;
    EXPECT_TRUE(ten.Contains(&inside));
    // Overlap is not enough: 5 to 15 starts inside 0 to 10 but ends beyond it.
    EXPECT_FALSE(ten.Contains(&across));
    // A video configuration or none at all asks for no audio, so it counts as contained; the
    // equality check below still tells the video one apart.
    EXPECT_TRUE(ten.Contains(&video));
    EXPECT_TRUE(ten.Contains(nullptr));
    EXPECT_TRUE(ten.IsEqual(CAudioConfig(Samples(0, 10))));
    EXPECT_FALSE(ten.IsEqual(inside));
    EXPECT_FALSE(ten.IsEqual(video));
}

TEST(AudioCommandBase, OutputRangeIsAskedOfEveryInput)
{
    CTwoInOne cmd;
    const CAudioConfig asked(Samples(100, 200));
    // The range is set on the output pin only; the base hands it on unchanged to both inputs.
    cmd.GetOutput(0)->SetConfig(&asked);
    EXPECT_EQ(cmd.GetInputRange(0), Samples(100, 200));
    EXPECT_EQ(cmd.GetInputRange(1), Samples(100, 200));
    // Only audio data is taken on the pins.
    Kernel::CPtr<CAudioData> audio(new CAudioData);
    EXPECT_TRUE(cmd.GetInput(0)->SetData(audio));
    Kernel::CPtr<QuarnAV::Cmd::Video::CVideoData> video(new QuarnAV::Cmd::Video::CVideoData);
    EXPECT_FALSE(cmd.GetInput(1)->SetData(video));
}

TEST(AudioCommandBase, EveryCommandCostsNothingKeepsNoCacheAndHasItsName)
{
    const LPCTSTR names[] = { _T("Add"), _T("Mask"), _T("Meter"), _T("Null"), _T("Terminate"), _T("File Source") };
    auto all = EveryCommand();
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->GetOwnCost(), 0.0);
        EXPECT_FALSE(all[i]->UsesCache());
        CString name;
        all[i]->GetDescription(name);
        EXPECT_EQ(name, CString(names[i]));
    }
}

// Asking for a hash goes through storing, which these commands refuse: the hash is 0 and the last
// message carries the source path of the command asked. The paths are matched only up to the
// bracket, so the text after it is free to change.
TEST(AudioCommandBase, StoringIsRefusedSoNoHashIsMadeOfNothing)
{
    MessageScope scope;
    auto all = EveryCommand();
    const LPCTSTR sources[] = { _T("Cmd\\Audio\\Add("),        _T("Cmd\\Audio\\Mask("),
                                _T("Cmd\\Audio\\Meter("),      _T("Cmd\\Audio\\NullSource("),
                                _T("Cmd\\Audio\\TerminateCmd("), _T("Cmd\\Audio\\FileSource(") };
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->GetHash(), 0u);
        EXPECT_NE(scope.Messages().Last().Find(sources[i]), -1) << i;
    }
    // Loading says so only for the addition, the mask and the meter.
    const bool reports[] = { true, true, true, false, false, false };
    for (size_t i = 0; i < all.size(); ++i) {
        CMemFile file;
        // The archive is empty, so a command that extracted a value from it would throw instead of
        // returning.
        CArchive ar(&file, CArchive::load);
        // Messages pile up in the one scope, so each command is judged by the difference its own
        // call makes.
        const size_t before = scope.Messages().Count();
        all[i]->Serialize(ar);
        EXPECT_EQ(scope.Messages().Count() - before, reports[i] ? 1u : 0u) << i;
    }
}

TEST(AudioCommandBase, EffectsWorkInPlaceUnlessTheFrameIsShared)
{
    for (bool shared : { false, true }) {
        SCOPED_TRACE(shared);
        CDouble effect;
        Kernel::CPtr<CAudioFrame> in = FrameOf(FloatBuffer({ { 0.25f, -0.5f } }));
        Feed(effect, 0, in);
        Kernel::CPtr<CAudioData> other;
        if (shared) {
            // A second data object with a user on the same frame makes the frame shared, so the
            // effect has to write into a copy.
            other = new CAudioData(in);
            other->AddUser();
        }
        Kernel::CPtr<CAudioFrame> out = Executed(effect);
        ASSERT_TRUE(out);
        // Unshared, the very same frame comes out; shared, a different one does.
        EXPECT_EQ(out.Get() == in.Get(), !shared);
        EXPECT_FLOAT_EQ(F(*out->GetBuffer(), 0, 1), -1.0f);
        // The input shows where the writing took place: -0.5 has become -1 when the work was done
        // in place and is untouched when a copy was made.
        EXPECT_FLOAT_EQ(F(*in->GetBuffer(), 0, 1), shared ? -0.5f : -1.0f);
        if (other)
            other->RemoveUser();
    }
    // With nothing fed to its input the effect fails instead of producing an empty frame.
    CDouble effect;
    EXPECT_EQ(effect.Execute(), CmdResult::Failed);
}

TEST(NullSource, MakesSilenceOfTheAskedFormat)
{
    struct Case {
        int length;
        int bits;
        int channels;
        bool isFloat;
    };
    // A length of 0 still has to give a frame, with an empty valid range. The float case leaves
    // the bits at 16, and the float flag decides the sample type.
    const Case cases[] = { { 0, 16, 2, false }, { 5, 16, 2, false }, { 4, 16, 1, true }, { 3, 8, 2, false } };
    for (const Case& c : cases) {
        CNullSource source;
        source.m_length = c.length;
        source.m_bitsPerSample = c.bits;
        source.m_channels = c.channels;
        source.m_float = c.isFloat;
        source.m_sampleRate = 48000;
        ASSERT_EQ(source.Pull(), CmdResult::Done);
        CAudioFrame* frame = OutputFrame(source);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetValidRange(), Kernel::CInterval<LONG>(0, c.length));
        EXPECT_EQ(frame->GetDevicePos(), 0);
        EXPECT_EQ(frame->GetSampleRate(), 48000);
        const CAudioBuffer* b = frame->GetBuffer();
        EXPECT_EQ(b->GetChannelCount(), c.channels);
        EXPECT_EQ(b->IsInternal(), c.isFloat);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.length; ++i) {
                if (c.isFloat)
                    EXPECT_EQ(F(*b, ch, DWORD(i)), 0.0f);
                else if (c.bits == 8)
                    EXPECT_EQ(U8(*b, ch, DWORD(i)), 128); // silence in unsigned samples
                else
                    EXPECT_EQ(S(*b, ch, DWORD(i)), 0);
            }
    }
}

TEST(Add, MixesThroughTheMatrixIntoTheBase)
{
    Kernel::CMatrix<double> m(2, 2);
    // Rows are outputs and columns are inputs: the left output gets half of left plus a quarter of
    // right, the right output gets right inverted and nothing of left.
    m(0, 0) = 0.5; m(0, 1) = 0.25; m(1, 0) = 0.0; m(1, 1) = -1.0;
    struct Case {
        const char* what;
        bool sharedBase;
        bool sixteenBitAdded;
    };
    // The three cases share one set of expected values. The 16-bit signal is scaled by 32768, so
    // 16384 and 8192 stand for the same 0.5 and 0.25 as the float one.
    const Case cases[] = { { "in place", false, false }, { "shared base copied", true, false },
                           { "16-bit signal", false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAdd add;
        add.m_matrix = m;
        Kernel::CPtr<CAudioFrame> base = FrameOf(FloatBuffer({ { 1, 1, 1, 1 }, { 0, 0, 0, 0 } }));
        // The signal lies at block positions 1 and 2.
        Kernel::CPtr<CAudioFrame> added =
            c.sixteenBitAdded ? FrameOf(Int16Buffer({ { 16384, 16384 }, { 8192, -8192 } }), 1)
                              : FrameOf(FloatBuffer({ { 0.5f, 0.5f }, { 0.25f, -0.25f } }), 1);
        Feed(add, 0, base);
        Feed(add, 1, added);
        Kernel::CPtr<CAudioData> holder;
        if (c.sharedBase) {
            // Another user of the base frame forbids mixing into it, so the addition must copy it
            // first.
            holder = new CAudioData(base);
            holder->AddUser();
        }
        Kernel::CPtr<CAudioFrame> out = Executed(add);
        ASSERT_TRUE(out);
        EXPECT_EQ(out.Get() == base.Get(), !c.sharedBase);
        const CAudioBuffer& b = *out->GetBuffer();
        // Position 1 is 1 + 0.5 * 0.5 + 0.25 * 0.25 = 1.3125; at position 2 the right input is
        // -0.25, which gives 1.1875. Positions 0 and 3 lie outside the signal and keep the base.
        const float left[] = { 1, 1 + 0.25f + 0.0625f, 1 + 0.25f - 0.0625f, 1 };
        // The right output is -1 times the right input, so 0.25 and -0.25 come out with their
        // signs turned.
        const float right[] = { 0, -0.25f, 0.25f, 0 };
        for (DWORD i = 0; i < 4; ++i) {
            EXPECT_NEAR(F(b, 0, i), left[i], 1e-6) << i;
            EXPECT_NEAR(F(b, 1, i), right[i], 1e-6) << i;
        }
        if (c.sharedBase) {
            // The other user's samples must still be those from before the mix.
            EXPECT_EQ(F(*base->GetBuffer(), 0, 1), 1.0f);
            holder->RemoveUser();
        }
    }
}

TEST(Add, AddsOnlyWhatLiesWithinTheDestination)
{
    // A signal from block position 2 to 6 over a base of 4: positions 4 and 5
    // are outside and are not written anywhere.
    CAdd add;
    Kernel::CPtr<CAudioBuffer> baseBuffer = FloatBuffer({ { 0, 0, 0, 0 }, { 0, 0, 0, 0 } });
    Kernel::CPtr<CAudioFrame> base = FrameOf(baseBuffer);
    Kernel::CPtr<CAudioFrame> added = FrameOf(FloatBuffer({ { 1, 2, 3, 4 }, { 1, 2, 3, 4 } }), 2);
    Feed(add, 0, base);
    Feed(add, 1, added);
    Kernel::CPtr<CAudioFrame> out = Executed(add);
    // The signal's first two samples land on positions 2 and 3. No matrix is set here, so the
    // default has to carry the left channel at full strength.
    const float expected[] = { 0, 0, 1, 2 };
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(F(*out->GetBuffer(), 0, i), expected[i]);
    // One that starts before the base is cut at its start.
    CAdd early;
    Feed(early, 0, FrameOf(FloatBuffer({ { 0, 0, 0 }, { 0, 0, 0 } })));
    // Sample 1 would fall on position -1 and is dropped, 2 and 3 land on positions 0 and 1, and
    // position 2 keeps the base's silence.
    Feed(early, 1, FrameOf(FloatBuffer({ { 1, 2, 3 }, { 1, 2, 3 } }), -1));
    out = Executed(early);
    EXPECT_EQ(F(*out->GetBuffer(), 0, 0), 2.0f);
    EXPECT_EQ(F(*out->GetBuffer(), 0, 1), 3.0f);
    EXPECT_EQ(F(*out->GetBuffer(), 0, 2), 0.0f);
}

// A mask is the third input and weighs the matrix element by element. One channel scales the whole
// matrix; with four, channel k belongs to row k / 2 and column k % 2. In the second case sample 1
// has the elements 0, 1, 1, 0, which swaps left and right and gives 0.5 and 1.
TEST(Add, MasksWeighEachSampleWithOneOrFourChannels)
{
    struct Case {
        const char* what;
        std::vector<std::vector<float>> mask;
        std::vector<float> left, right;
    };
    // Signal: left 1, right 0.5 at every sample; identity matrix.
    const Case cases[] = {
        { "one factor channel", { { 1.0f, 0.5f, 0.0f } }, { 1.0f, 0.5f, 0.0f }, { 0.5f, 0.25f, 0.0f } },
        // Per sample: identity, swap, both from left.
        { "a matrix per sample", { { 1, 0, 1 }, { 0, 1, 0 }, { 0, 1, 1 }, { 1, 0, 0 } }, { 1, 0.5f, 1 }, { 0.5f, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAdd add;
        Kernel::CMatrix<double> ones(2, 2);
        // A four-channel mask needs ones everywhere, since a zero off the diagonal would wipe out
        // the crossed elements that the swap uses. The single factor goes with the identity.
        for (int k = 0; k < 4; ++k)
            ones(k / 2, k % 2) = c.mask.size() == 4 ? 1.0 : (k / 2 == k % 2 ? 1.0 : 0.0);
        add.m_matrix = ones;
        Feed(add, 0, FrameOf(FloatBuffer({ { 0, 0, 0 }, { 0, 0, 0 } })));
        Feed(add, 1, FrameOf(FloatBuffer({ { 1, 1, 1 }, { 0.5f, 0.5f, 0.5f } })));
        Feed(add, 2, FrameOf(FloatBuffer(c.mask)));
        Kernel::CPtr<CAudioFrame> out = Executed(add);
        for (DWORD i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(F(*out->GetBuffer(), 0, i), c.left[i]) << i;
            EXPECT_FLOAT_EQ(F(*out->GetBuffer(), 1, i), c.right[i]) << i;
        }
    }
}

TEST(Add, ZeroFactorsAndOtherTimeTransformsAddNothing)
{
    // One scope serves both passes: no message after the tiny factor, one in total after the time
    // transform.
    MessageScope scope;
    for (bool retimed : { false, true }) {
        CAdd add;
        Kernel::CMatrix<double> m(2, 2);
        // A factor of 1e-25 must leave the base as it is and raise no message; with the factor 1.0
        // it is the time transform that stops the addition.
        m(0, 0) = retimed ? 1.0 : 1e-25;
        add.m_matrix = m;
        if (retimed)
            add.m_timeXForm = CTimeXForm(2.0, CDouble128(0.0));
        Kernel::CPtr<CAudioFrame> base = FrameOf(FloatBuffer({ { 0.5f }, { 0.5f } }));
        Feed(add, 0, base);
        Feed(add, 1, FrameOf(FloatBuffer({ { 1 }, { 1 } })));
        Kernel::CPtr<CAudioFrame> out = Executed(add);
        // Execution still succeeds in both passes and hands on the base frame itself.
        EXPECT_EQ(out.Get(), base.Get());
        EXPECT_EQ(F(*out->GetBuffer(), 0, 0), 0.5f);
        EXPECT_EQ(scope.Messages().Count(), retimed ? 1u : 0u);
    }
    // The base alone is not enough: without a signal on the second input the command fails.
    CAdd missing;
    Feed(missing, 0, FrameOf(FloatBuffer({ { 0 } })));
    EXPECT_EQ(missing.Execute(), CmdResult::Failed);
}

TEST(Mask, ConstantEnvelopesFoldIntoTheMatrix)
{
    // -3 dB as an amplitude factor, about 0.708.
    const double g = std::pow(10.0, -3.0 / 20.0);
    struct Case {
        const char* what;
        std::function<void(CMask&)> setUp;
        double expected[4];
    };
    // Expected elements are listed row by row: left from left, left from right, right from left,
    // right from right.
    const Case cases[] = {
        { "centre pan in mode 2 is -3 dB", [](CMask& m) { m.AddPanEntry(2, CLineEnvelope(0.0, 0.0)); }, { g, 0, 0, g } },
        { "fader -1 is silence", [](CMask& m) { m.AddVolumeEntry(CLineEnvelope(-1.0, 0.0)); }, { 0, 0, 0, 0 } },
        { "pans then volume multiply",
          [](CMask& m) {
              // A later entry multiplies from the left. The first pan drops the left input, then
              // the mode 0 pan sends what remains to the right output, so right from left is 0; in
              // the other order it would be 0.125 too.
              m.AddPanEntry(1, CLineEnvelope(1.0, 0.0));
              m.AddPanEntry(0, CLineEnvelope(1.0, 0.0));
              // The gain is not linear in the fader: -0.5 gives 0.125, the cube of one half.
              m.AddVolumeEntry(CLineEnvelope(-0.5, 0.0));
          },
          { 0, 0, 0, 0.125 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMask mask;
        mask.SetLength(100);
        c.setUp(mask);
        // Envelopes with slope 0 do not vary, so the whole mask fits in the matrix and no
        // per-sample data is needed.
        EXPECT_TRUE(mask.IsConstant());
        EXPECT_EQ(mask.GetKind(), CMask::NoData);
        const Kernel::CMatrix<double> m = mask.GetConstantMatrix();
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(m(k / 2, k % 2), c.expected[k], 1e-6) << k;
        // A constant mask makes no frame.
        ASSERT_EQ(mask.Execute(), CmdResult::Done);
        EXPECT_EQ(OutputFrame(mask), nullptr);
    }
}

TEST(Mask, VaryingEnvelopesMakePerSampleData)
{
    // Volume rising from fader -1 to 0 over four samples.
    CMask volume;
    volume.SetLength(5);
    volume.AddPanEntry(2, CLineEnvelope(0.0, 0.0));
    // The second argument is the rise per sample: the fader is -0.5 at sample 2, which gives the
    // 0.125 checked below, and reaches 0 at sample 4.
    volume.AddVolumeEntry(CLineEnvelope(-1.0, 0.25));
    EXPECT_FALSE(volume.IsConstant());
    EXPECT_EQ(volume.GetKind(), CMask::Factor);
    const double g = std::pow(10.0, -3.0 / 20.0);
    // The constant pan stays in the matrix and only the volume goes into the frame. Were the pan
    // in both, the addition would apply it twice.
    EXPECT_NEAR(volume.GetConstantMatrix()(0, 0), g, 1e-6);
    Kernel::CPtr<CAudioFrame> v = Executed(volume);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->GetBuffer()->GetChannelCount(), 1);
    EXPECT_EQ(v->GetValidRange(), Kernel::CInterval<LONG>(0, 5));
    EXPECT_FLOAT_EQ(F(*v->GetBuffer(), 0, 2), 0.125f);

    // A pan moving from left to right in mode 0 at half volume: the constant
    // part is the factor on every element, the matrices are in the frame.
    CMask pan;
    pan.SetLength(3);
    // The pan stands at -1, 0 and 1 for samples 0, 1 and 2, so the first and last frames are the
    // two hard ends.
    pan.AddPanEntry(0, CLineEnvelope(-1.0, 1.0));
    pan.AddVolumeEntry(CLineEnvelope(-0.5, 0.0));
    EXPECT_EQ(pan.GetKind(), CMask::Matrix);
    const Kernel::CMatrix<double> constant = pan.GetConstantMatrix();
    // The factor has to sit on all four elements, not just the diagonal: the addition weighs
    // element by element, and a zero here would cancel that element of each per-sample matrix.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(constant(k / 2, k % 2), 0.125, 1e-9) << k;
    Kernel::CPtr<CAudioFrame> q = Executed(pan);
    ASSERT_EQ(q->GetBuffer()->GetChannelCount(), 4);
    // Full left in mode 0: both inputs to the left output; full right the reverse.
    const float left[] = { 1, 1, 0, 0 }, right[] = { 0, 0, 1, 1 };
    // Channel k holds the element at row k / 2 and column k % 2, the layout the addition reads
    // from its mask.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(F(*q->GetBuffer(), k, 0), left[k], 1e-6) << k;
        EXPECT_NEAR(F(*q->GetBuffer(), k, 2), right[k], 1e-6) << k;
    }
}

TEST(Mask, ConstantPansAroundAVaryingOneReachTheOutputOnce)
{
    // Half volume by a constant pan in mode 3 at the centre (-6 dB: factor
    // 10^(-6/20)), then a varying pan in mode 0, then a constant hard-right
    // pan in mode 1 (silences the left output): through the addition, the
    // result equals the product of the three per sample.
    CMask mask;
    // The entries are added in the order the sound passes through them. Matrix products depend on
    // that order, so the constant pans must keep their places before and after the varying one.
    mask.SetLength(3);
    mask.AddPanEntry(3, CLineEnvelope(0.0, 0.0));
    mask.AddPanEntry(0, CLineEnvelope(-1.0, 1.0));
    mask.AddPanEntry(1, CLineEnvelope(1.0, 0.0));
    Kernel::CPtr<CAudioFrame> q = Executed(mask);
    CAdd add;
    // Constant part and frame go to the addition together; neither alone gives the full result. A
    // pan counted in both would show, as the -6 dB factor would be about 0.25 instead of 0.5.
    add.m_matrix = mask.GetConstantMatrix();
    Feed(add, 0, FrameOf(FloatBuffer({ { 0, 0, 0 }, { 0, 0, 0 } })));
    Feed(add, 1, FrameOf(FloatBuffer({ { 1, 1, 1 }, { 0.5f, 0.5f, 0.5f } })));
    Feed(add, 2, q);
    Kernel::CPtr<CAudioFrame> out = Executed(add);
    const double c = std::pow(10.0, -6.0 / 20.0);
    const double in[2] = { 1.0, 0.5 };
    for (DWORD t = 0; t < 3; ++t) {
        namespace U = QuarnAV::Cmd::Audio::AudioUtils;
        // The reference is built from right to left, the first entry nearest the input. The
        // varying pan runs through -1, 0 and 1 as t goes from 0 to 2.
        const U::CMatrix total = U::PanMatrix(1.0, 1) * U::PanMatrix(-1.0 + t, 0) * U::PanMatrix(0.0, 3);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(F(*out->GetBuffer(), i, t), total(i, 0) * in[0] + total(i, 1) * in[1], 1e-6)
                << "sample " << t << " channel " << i;
        // Guards the reference itself: right reaches right with nothing at hard left and with the
        // full -6 dB factor from the centre on.
        EXPECT_NEAR(total(1, 1), t == 0 ? 0.0 : c, 1e-6);
    }
}

TEST(Meter, TenRecordsASecondOfFloatReachTheLevelsCache)
{
    Kernel::CPtr<CAudioLevelsCache> levels(new CAudioLevelsCache);
    CMeter meter;
    meter.m_levels = levels;
    meter.m_key = 7;
    meter.m_blockRange = Samples(44100, 88200);
    std::vector<float> left(44100), right(44100);
    for (size_t i = 0; i < left.size(); ++i) {
        // Integer division makes steps: samples 0 to 4409 hold 0, the next 4410 hold 0.1, and so
        // on up to 0.9.
        left[i] = float(i / 4410) / 10.0f;
        // A negative level, so that the 0.05 expected below proves the peak is taken from the
        // absolute value.
        right[i] = -0.05f;
    }
    Kernel::CPtr<CAudioFrame> in = FrameOf(FloatBuffer({ left, right }));
    Feed(meter, 0, in);
    Kernel::CPtr<CAudioFrame> out = Executed(meter);
    // The meter only listens: the frame goes on as the same object.
    EXPECT_EQ(out.Get(), in.Get());
    // The block starts one second in: the records cover seconds 1 to 2, each
    // a tenth long; the level of a segment is its peak.
    const CTDur halfSegment(441000000LL);
    for (int s = 0; s < 10; ++s) {
        float level = -1.0f;
        CTPos at;
        // Ten samples into segment s, clear of its edge; for s = 3 that is sample 57340.
        at.SetSamplesAtRate(44100 + 4410 * s + 10, 44100.0);
        ASSERT_TRUE(levels->GetCacheLevel(7, &level, at, 0, halfSegment)) << s;
        EXPECT_FLOAT_EQ(level, float(s) / 10.0f) << s;
        ASSERT_TRUE(levels->GetCacheLevel(7, &level, at, 1, halfSegment));
        EXPECT_FLOAT_EQ(level, 0.05f);
    }
    float level = 0.0f;
    // Time 0 lies a whole second before the block, where nothing was recorded.
    EXPECT_FALSE(levels->GetCacheLevel(7, &level, CTPos(0LL), 0, halfSegment));
    CTPos last;
    // The last sample of the block still belongs to the tenth record.
    last.SetSamplesAtRate(88199, 44100.0);
    ASSERT_TRUE(levels->GetCacheLevel(7, &level, last, 0, halfSegment));
    EXPECT_FLOAT_EQ(level, 0.9f);
}

TEST(Meter, PassesIntegerSamplesUnmeasuredAndNeedsACache)
{
    Kernel::CPtr<CAudioLevelsCache> levels(new CAudioLevelsCache);
    CMeter meter;
    meter.m_levels = levels;
    meter.m_blockRange = Samples(0, 100);
    Kernel::CPtr<CAudioFrame> in = FrameOf(Int16Buffer({ std::vector<short>(100, 1000) }));
    Feed(meter, 0, in);
    // Integer samples are no error: the frame passes through, and the lookup below finds no record
    // for it.
    EXPECT_EQ(Executed(meter).Get(), in.Get());
    float level = 0.0f;
    // The key was not set, so the lookup uses 0, the default under which the graph test at the end
    // finds its level.
    EXPECT_FALSE(levels->GetCacheLevel(0, &level, CTPos(0LL), 0, CTDur(0LL)));

    // A missing cache is an error even for a frame that would not be measured.
    CMeter without;
    Feed(without, 0, in);
    EXPECT_EQ(without.Execute(), CmdResult::Failed);
}

TEST(Terminate, ConvertsTheMixToTheOutputFormat)
{
    MessageScope scope;
    struct Case {
        const char* what;
        int bits, channels;
        std::vector<int> expected; // interleaved
    };
    // Input: stereo float, left (0.5, -1, 0.25), right (0.25, -1, 2.0).
    const Case cases[] = {
        { "16-bit mono: the mean of both", 16, 1, { 12288, -32768, 32767 } },
        { "16-bit stereo", 16, 2, { 16384, 8192, -32768, -32768, 8192, 32767 } },
        { "8-bit stereo, around 128", 8, 2, { 192, 160, 0, 0, 160, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTerminateCmd terminate;
        // The block starts at 1000, yet the valid range expected below is 0 to 3: positions in the
        // frame count from the start of the block.
        terminate.m_blockRange = Samples(1000, 1003);
        terminate.m_bitsPerSample = c.bits;
        terminate.m_channels = c.channels;
        // The rate is only marked on the output; the three samples stay three.
        terminate.m_sampleRate = 22050;
        Feed(terminate, 0, FrameOf(FloatBuffer({ { 0.5f, -1.0f, 0.25f }, { 0.25f, -1.0f, 2.0f } })));
        Kernel::CPtr<CAudioFrame> out = Executed(terminate);
        ASSERT_TRUE(out);
        const CAudioBuffer& b = *out->GetBuffer();
        EXPECT_EQ(b.GetBitsPerSample(), c.bits);
        EXPECT_EQ(b.GetChannelLayout(), AudioLayout_Interleaved);
        EXPECT_EQ(out->GetValidRange(), Kernel::CInterval<LONG>(0, 3));
        EXPECT_EQ(out->GetSampleRate(), 22050);
        // Walks the interleaved list: in stereo, k = 3 is the right channel of sample 1.
        for (size_t k = 0; k < c.expected.size(); ++k) {
            const int channel = int(k) % c.channels;
            const DWORD i = DWORD(k) / DWORD(c.channels);
            EXPECT_EQ(c.bits == 8 ? int(U8(b, channel, i)) : int(S(b, channel, i)), c.expected[k]) << k;
        }
    }
    // Clipping is ordinary work and leaves no message.
    EXPECT_EQ(scope.Messages().Count(), 0u);
}

TEST(Terminate, PassesABlockThatAlreadyFitsAndPlacesOneThatDoesNot)
{
    // The format is left at its default, 16-bit stereo, which the first frame matches in type,
    // channels and length. That is what lets it through without a copy.
    CTerminateCmd terminate;
    terminate.m_blockRange = Samples(0, 3);
    Kernel::CPtr<CAudioFrame> fits = FrameOf(Int16Buffer({ { 1, 2, 3 }, { 4, 5, 6 } }));
    Feed(terminate, 0, fits);
    EXPECT_EQ(Executed(terminate).Get(), fits.Get());

    // A part of a block at device position 2 of 4: silence before it, and what
    // lies past the block's end is not written.
    CTerminateCmd placing;
    placing.m_blockRange = Samples(0, 4);
    // The three samples would cover positions 2 to 4 of a block that ends at 4, so 7 and 8 are
    // kept and 9 is dropped.
    Feed(placing, 0, FrameOf(Int16Buffer({ { 7, 8, 9 }, { -7, -8, -9 } }), 2));
    Kernel::CPtr<CAudioFrame> out = Executed(placing);
    const short left[] = { 0, 0, 7, 8 };
    for (DWORD i = 0; i < 4; ++i) {
        EXPECT_EQ(S(*out->GetBuffer(), 0, i), left[i]) << i;
        EXPECT_EQ(S(*out->GetBuffer(), 1, i), -left[i]) << i;
    }
    // Three channels into two: silence.
    CTerminateCmd odd;
    odd.m_blockRange = Samples(0, 2);
    Feed(odd, 0, FrameOf(FloatBuffer({ { 1, 1 }, { 1, 1 }, { 1, 1 } })));
    out = Executed(odd);
    EXPECT_EQ(S(*out->GetBuffer(), 0, 0), 0);
    // No input at all is a failure, unlike the channel count above that cannot be mapped, which
    // still yields a frame.
    CTerminateCmd empty;
    EXPECT_EQ(empty.Execute(), CmdResult::Failed);
}

TEST(AudioGraph, ABlockIsMixedMeteredAndTerminatedByPulling)
{
    // Silence, plus a 16-bit signal at -6 dB, metered, as 16-bit stereo.
    Kernel::CPtr<CNullSource> silence(new CNullSource);
    silence->m_length = 8;
    // A float base makes the mix float, which the meter needs: it passes integer samples
    // unmeasured.
    silence->m_float = true;
    Kernel::CPtr<CAdd> add(new CAdd);
    add->m_matrix = Kernel::CMatrix<double>::Identity(2) * 0.5;
    Kernel::CPtr<CMeter> meter(new CMeter);
    Kernel::CPtr<CAudioLevelsCache> levels(new CAudioLevelsCache);
    meter->m_levels = levels;
    meter->m_blockRange = Samples(0, 8);
    Kernel::CPtr<CTerminateCmd> terminate(new CTerminateCmd);
    terminate->m_blockRange = Samples(0, 8);
    // Connections may be made from either end: here an output takes an input, in the next two an
    // input takes an output.
    ASSERT_TRUE(silence->GetOutput(0)->Connect(add->GetInput(0)));
    ASSERT_TRUE(meter->GetInput(0)->Connect(add->GetOutput(0)));
    ASSERT_TRUE(terminate->GetInput(0)->Connect(meter->GetOutput(0)));
    // The signal: a source of its own, four samples at block position 2.
    class CSignal : public CSourceCmd
    {
    public:
        CmdResult Produce(Kernel::CPtr<CAudioFrame>& out) override
        {
            // The frame covers only positions 2 to 5 of the eight; the addition leaves the silence
            // around it.
            out = FrameOf(Int16Buffer({ { 1000, 2000, 3000, 4000 }, { -1000, -2000, -3000, -4000 } }), 2);
            return CmdResult::Done;
        }
    };
    Kernel::CPtr<CSignal> signal(new CSignal);
    ASSERT_TRUE(signal->GetOutput(0)->Connect(add->GetInput(1)));

    // One pull on the last command draws the block through the whole graph, from both sources to
    // the 16-bit result.
    ASSERT_EQ(terminate->Pull(), CmdResult::Done);
    CAudioFrame* out = OutputFrame(*terminate);
    ASSERT_NE(out, nullptr);
    // Half of 1000 to 4000 at positions 2 to 5, with silence on both sides.
    const short left[] = { 0, 0, 500, 1000, 1500, 2000, 0, 0 };
    for (DWORD i = 0; i < 8; ++i) {
        EXPECT_EQ(S(*out->GetBuffer(), 0, i), left[i]) << i;
        EXPECT_EQ(S(*out->GetBuffer(), 1, i), -left[i]) << i;
    }
    float level = 0.0f;
    // The meter sees the mix before its conversion: the right channel's largest sample is -4000 /
    // 2, a peak of 2000 / 32768. Eight samples are far less than a tenth of a second and still
    // make a record.
    ASSERT_TRUE(levels->GetCacheLevel(0, &level, CTPos(0LL), 1, CTDur(0LL)));
    EXPECT_FLOAT_EQ(level, 2000.0f / 32768.0f);
}

// The audio render tree: what each call adds to a block's graph (sources, mixing
// stages, masks, meters), its stacks, and lists that are damaged.
#include "ClipReaders.h"

#include "records/ConstEnvelope.h"
#include "records/NodeEnvelope.h"
#include "render/AudioRenderContext.h"
#include "render/AudioRenderTree.h"

#include "Cmd/Audio/Add.h"
#include "Cmd/Audio/FileSource.h"
#include "Cmd/Audio/Mask.h"
#include "Cmd/Audio/Meter.h"
#include "Cmd/Audio/NullSource.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::Cmd;
using namespace ClipTest;

namespace {

// Drives an audio render tree by hand and then inspects the commands that its calls left in the
// context's composite. The fixture opens one block of 8192 samples that begins at sample 8192, so
// clips can be placed before, inside and after it. Compose turns a clip into a file source and an
// add stage, chained onto the mix so far; child trees collect a mix of their own, which is joined
// to the parent's when they end. Find and Feeding read the resulting graph by command type and by
// pin. Nothing is rendered to samples: the tests judge the structure, matrices and ranges.
constexpr LONGLONG kTicksPerSample = 200000; // at 44100 Hz
// Used both as the block's length and as its start, which makes the fixture's block samples 8192
// up to 16384.
constexpr LONGLONG kBlock = 8192;

// Closed on the left and open on the right, so neighbouring ranges share no sample. The positions
// are output samples here, although CTPos also carries timeline ticks elsewhere in these tests.
CTRange Samples(LONGLONG a, LONGLONG b)
{
    return CTRange(CTPos(a), CTPos(b), true, false);
}

// Clip sample positions to timeline ticks, the clip's first sample at offset.
CTimeXForm ClipAt(LONGLONG offsetSamples)
{
    // Scale first, then offset, both in ticks: with an offset of 100, position 0 goes to
    // 20,000,000 and position 1 to 20,200,000.
    return CTimeXForm(double(kTicksPerSample), CDouble128(offsetSamples * kTicksPerSample));
}

// Keeps the order of the composite's commands, so the last match is the stage added latest, which
// several tests rely on. The pointers are borrowed from the composite, and the vector is a
// snapshot: it has to be fetched again after another call adds commands.
template <class T>
std::vector<T*> Find(const CComposite& composite)
{
    std::vector<T*> found;
    for (int i = 0; i < composite.GetCommandCount(); ++i)
        if (auto* command = dynamic_cast<T*>(composite.GetCommand(i)))
            found.push_back(command);
    return found;
}

// The command feeding an input, or null.
CCmd* Feeding(CCmd* command, int input)
{
    // A missing pin and an unconnected one both give null, so callers can test for "nothing feeds
    // this input" without telling the two apart.
    CPin* pin = command->GetInput(input);
    return pin && pin->GetPeer() ? pin->GetPeer()->GetOwner() : nullptr;
}

class AudioTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_clip = m_clips.AddAudio("tone.clip", 1000, -1000, 20000);
        // Output sample 0 is tick 0 and there is no offset, so sample n is tick n times 200000 in
        // both directions.
        const CTimeXForm samplesToTicks { double(kTicksPerSample), CDouble128() };
        m_context.SetOutputToTimeline(samplesToTicks);
        m_context.SetTimelineToOutput(samplesToTicks.GetInverse());
        m_context.BeginRender(Samples(kBlock, 2 * kBlock));
    }
    CAudioRenderTree& Root() { return *m_context.GetAudioTree(); }
    CComposite& Graph() { return *m_context.GetComposite(); }
    // Composes the test clip's samples [start, end), the first of them placed at
    // output sample at.
    void Compose(CAudioRenderTree& tree, LONGLONG at, LONGLONG start = 0, LONGLONG end = 20000)
    {
        // The transform is in force only for this one call, so whatever a test has pushed itself
        // is the same before and after. With the defaults the clip covers samples 0 to 20000 and
        // so spans the whole block.
        tree.PushTimelineTransform(ClipAt(at));
        tree.Compose(m_clip.c_str(), 0, CTPos(start), CTPos(end), false, nullptr, 0);
        tree.PopTimelineTransform();
    }
    // The matrix of the latest mixing stage, by reference into a command that the graph owns.
    const Kernel::CMatrix<double>& LastAddMatrix()
    {
        auto adds = Find<Audio::CAdd>(Graph());
        EXPECT_FALSE(adds.empty());
        return adds.back()->m_matrix;
    }

    ClipLibrary m_clips;
    TestEngine m_engine;
    // Must stay declared after the engine: it is built from it, and members are destroyed in
    // reverse order, so the context goes first.
    CAudioRenderContext m_context { &m_engine.Get() };
    std::wstring m_clip;
};

} // namespace

TEST_F(AudioTree, AnEmptyRootGivesTheBlocksSilenceInTheOutputFormat)
{
    // Nothing was composed, so ending the block has to supply the source itself: silence as long
    // as the block, in 16-bit stereo rather than the float used for mixing.
    m_context.EndRender();
    ASSERT_NE(m_context.GetResultPin(), nullptr);
    auto* silence = dynamic_cast<Audio::CNullSource*>(m_context.GetResultPin()->GetOwner());
    ASSERT_NE(silence, nullptr);
    EXPECT_EQ(silence->m_length, kBlock);
    EXPECT_EQ(silence->m_sampleRate, 44100);
    EXPECT_EQ(silence->m_bitsPerSample, 16);
    EXPECT_EQ(silence->m_channels, 2);
    EXPECT_FALSE(silence->m_float);
    // The tree is gone once the block has ended, while the result pin stays usable.
    EXPECT_EQ(m_context.GetTree(), nullptr);
}

TEST_F(AudioTree, ClipsAreMixedOntoOneSilentBaseInTurn)
{
    Compose(Root(), 0);
    auto adds = Find<Audio::CAdd>(Graph());
    ASSERT_EQ(adds.size(), 1u);
    ASSERT_EQ(Find<Audio::CNullSource>(Graph()).size(), 1u);
    EXPECT_TRUE(Find<Audio::CNullSource>(Graph())[0]->m_float);
    // An add stage takes the mix so far on input 0, the new clip on input 1 and a mask on input 2.
    // The mask input stays open here because no envelope is in force.
    EXPECT_NE(dynamic_cast<Audio::CNullSource*>(Feeding(adds[0], 0)), nullptr);
    EXPECT_NE(dynamic_cast<Audio::CFileSource*>(Feeding(adds[0], 1)), nullptr);
    EXPECT_EQ(Feeding(adds[0], 2), nullptr);
    EXPECT_TRUE(adds[0]->m_matrix.IsIdentity(1e-12));

    Compose(Root(), 100);
    adds = Find<Audio::CAdd>(Graph());
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(Find<Audio::CNullSource>(Graph()).size(), 1u);
    EXPECT_EQ(Find<Audio::CFileSource>(Graph()).size(), 2u);
    // The second clip does not start a new base: its stage continues from the first stage's
    // output, and the pending pin moves on to the end of the chain.
    EXPECT_EQ(Feeding(adds[1], 0), adds[0]);
    EXPECT_EQ(Root().GetPendingPin(), adds[1]->GetOutput(0));
}

TEST_F(AudioTree, FileReadsAreAtLeastOneSampleAndCutAtTheStreamLength)
{
    struct Case
    {
        const char* what;
        LONGLONG start, end;
        LONGLONG requestStart, requestEnd;
    };
    // The clip is placed so that its first sample lands on the block's start.
    const Case cases[] = {
        { "end before start reads one sample", 500, 400, 500, 501 },
        { "end equal to start reads one sample", 500, 500, 500, 501 },
        { "end past the stream is cut", 15000, 90000, 15000, 20000 },
        { "a plain part", 100, 300, 100, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A context of its own per case, so the graph holds exactly the one source under test.
        CAudioRenderContext context(&m_engine.Get());
        context.SetOutputToTimeline(m_context.GetOutputToTimeline());
        context.SetTimelineToOutput(m_context.GetTimelineToOutput());
        context.BeginRender(Samples(kBlock, 2 * kBlock));
        CAudioRenderTree& root = *context.GetAudioTree();
        // The placement counts from the first sample read, not from the start of the file: reading
        // from 500 or from 15000 still lands on kBlock, as the destination check confirms.
        root.PushTimelineTransform(ClipAt(kBlock));
        root.Compose(m_clip.c_str(), 0, CTPos(c.start), CTPos(c.end), false, nullptr, 0);
        auto sources = Find<Audio::CFileSource>(*context.GetComposite());
        ASSERT_EQ(sources.size(), 1u);
        const Audio::CAudioSourceMap& map = sources[0]->GetSourceMap();
        ASSERT_EQ(map.GetSegmentCount(), 1u);
        EXPECT_EQ(map.GetRequest(0), Samples(c.requestStart, c.requestEnd));
        EXPECT_EQ(map.GetDestination(0).GetLeft().Ticks(), kBlock);
    }
}

TEST_F(AudioTree, ClipsOutsideTheBlockOrClipRangeOrUnreadableAddNothing)
{
    // The block is open on the right, so a clip at its end sample, 16384, shares nothing with it.
    Compose(Root(), 2 * kBlock); // starts where the block ends
    Compose(Root(), 0, 0, 100);  // ends before the block
    // The clip range ends at sample 8192, exactly where the clip begins, so they only touch. A
    // clip range is given in ticks, hence the factor.
    Root().PushClipRange(CTRange(CTPos(0), CTPos(kBlock * kTicksPerSample), true, false));
    Compose(Root(), kBlock);
    Root().PopClipRange();
    Root().Compose(L"/no/such/file.clip", 0, CTPos(0), CTPos(10), false, nullptr, 0);
    // The file is good but has no stream 3.
    Root().Compose(m_clip.c_str(), 3, CTPos(0), CTPos(10), false, nullptr, 0);
    // Even the silent base is missing: it is made with the first clip that is really mixed.
    EXPECT_EQ(Graph().GetCommandCount(), 0);
    EXPECT_EQ(Root().GetPendingPin(), nullptr);
}

TEST_F(AudioTree, GainsAddInDecibelsAndInversionIsExclusiveOr)
{
    Root().PushGain(CGain(-6.0));
    Root().PushGain(CGain(-6.0));
    // Pushing adds to the level already in force: -6 and -6 make -12 dB, and 10^(-12/20) is
    // 0.2512. The pop brings back the earlier sum of -6.
    EXPECT_NEAR(Root().GetGain().GetdB(), -12.0, 1e-9);
    EXPECT_NEAR(Root().GetGain().GetLinear(), 0.2512, 1e-4);
    Compose(Root(), 0);
    EXPECT_NEAR(LastAddMatrix()(0, 0), std::pow(10.0, -12.0 / 20.0), 1e-12);
    EXPECT_NEAR(LastAddMatrix()(0, 1), 0.0, 1e-12);
    Root().PopGain();
    EXPECT_NEAR(Root().GetGain().GetdB(), -6.0, 1e-9);
    Root().PopGain();

    Root().PushInvert(true);
    Compose(Root(), 0);
    EXPECT_NEAR(LastAddMatrix()(0, 0), -1.0, 1e-12);
    EXPECT_NEAR(LastAddMatrix()(1, 1), -1.0, 1e-12);
    // The second push is combined with the first, so two inversions cancel out and the matrix is
    // back at 1.
    Root().PushInvert(true);
    EXPECT_FALSE(Root().GetInvert());
    Compose(Root(), 0);
    EXPECT_NEAR(LastAddMatrix()(0, 0), 1.0, 1e-12);
}

TEST_F(AudioTree, GainsThatSilenceAClipAddNothing)
{
    Compose(Root(), 0);
    // One audible clip gives a pending pin and a command count to compare with. The silenced clips
    // must leave both exactly as they are.
    CPin* before = Root().GetPendingPin();
    const int commands = Graph().GetCommandCount();
    // -500 dB is a level, but a factor of 1e-25 makes the matrix zero.
    Root().PushGain(CGain(-500.0));
    EXPECT_FALSE(Root().GetGain().IsMinusInf());
    Compose(Root(), 0);
    Root().PopGain();
    Root().PushGain(CGain::GetMinusInf());
    Compose(Root(), 0);
    EXPECT_EQ(Root().GetPendingPin(), before);
    EXPECT_EQ(Find<Audio::CAdd>(Graph()).size(), 1u);
    // No source is left behind to read samples nobody mixes.
    EXPECT_EQ(Find<Audio::CFileSource>(Graph()).size(), 1u);
    EXPECT_EQ(Graph().GetCommandCount(), commands);
}

TEST_F(AudioTree, PopsBeyondThePushesLeaveTheBottomEntries)
{
    Root().PopGain();
    Root().PopInvert();
    Root().PopPanMode();
    Root().PopVolumeEnvelope();
    Root().PopStereoPanEnvelope();
    Root().PopStereoPan();
    Root().PopTimelineTransform();
    Root().PopClipRange();
    EXPECT_TRUE(Root().GetGain().IsUnity());
    EXPECT_FALSE(Root().GetInvert());
    EXPECT_EQ(Root().GetPanMode(), 0);
    // The remaining 1 is the bottom entry itself. A list with too many pops therefore keeps a
    // working transform and clip range, and the clip composed next is mixed as usual.
    EXPECT_EQ(Root().GetTransformDepth(), 1u);
    EXPECT_EQ(Root().GetClipRangeDepth(), 1u);
    Compose(Root(), 0);
    EXPECT_EQ(Find<Audio::CAdd>(Graph()).size(), 1u);
}

TEST_F(AudioTree, CompositesOutsideTheClipRangeAreNotOpened)
{
    Root().PushClipRange(CTRange(CTPos(0), CTPos(kBlock * kTicksPerSample), true, false));
    // The clip range stops at the block's first sample, which it excludes, so nothing could be
    // heard and no child is made. Callers have to be ready for null.
    EXPECT_EQ(Root().BeginComposite(nullptr), nullptr);
    Root().PopClipRange();
    CAudioRenderTree* child = Root().BeginCompositeTree(nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), &Root());
    EXPECT_EQ(child->GetFrameRange(), Root().GetFrameRange());
    EXPECT_TRUE(child->GetGain().IsUnity());
}

TEST_F(AudioTree, AMeteredPlainChildIsMeasuredAndJoinedAsItIs)
{
    Compose(Root(), 0);
    CAudioRenderTree* child = Root().BeginCompositeTree(nullptr);
    ASSERT_NE(child, nullptr);
    // This adds the second mixing stage of the graph, on the child's own chain and not on the
    // root's.
    Compose(*child, 0);
    child->EndMeteredComposite(7);
    // Ending a child detaches it from its parent, so its pointer is not to be used after this.
    EXPECT_EQ(Root().GetFirstChild(), nullptr);
    auto meters = Find<Audio::CMeter>(Graph());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0]->m_key, 7u);
    EXPECT_EQ(meters[0]->m_levels.Get(), m_engine.Get().GetAudioLevelsCache());
    EXPECT_EQ(meters[0]->m_blockRange, Samples(kBlock, 2 * kBlock));
    auto adds = Find<Audio::CAdd>(Graph());
    // With no gain or pan in force no extra stage is needed before the meter: it takes the child's
    // mix, adds[1], directly, and the joining stage reads the meter.
    ASSERT_EQ(adds.size(), 3u); // one per clip, one joining the child
    EXPECT_EQ(Feeding(adds.back(), 1), meters[0]);
    EXPECT_EQ(Feeding(meters[0], 0), adds[1]);
    EXPECT_TRUE(adds.back()->m_matrix.IsIdentity(1e-12));
}

TEST_F(AudioTree, AChildUnderSilenceIsDroppedAndOneUnderGainMetersBeforeItsPan)
{
    Root().PushGain(CGain::GetMinusInf());
    CAudioRenderTree* dropped = Root().BeginCompositeTree(nullptr);
    Compose(*dropped, 0);
    dropped->EndMeteredComposite(3);
    // The child did mix a clip, but under minus infinity its result is not passed on, so the root
    // still has nothing pending.
    EXPECT_EQ(Root().GetPendingPin(), nullptr);
    Root().PopGain();

    // Metered under a gain and a pan: silence + gain x child, the meter, then
    // the pan stage onto the mix so far.
    Root().PushGain(CGain(-6.0));
    Root().PushPanMode(2);
    Root().PushStereoPan(0.0);
    CAudioRenderTree* child = Root().BeginCompositeTree(nullptr);
    Compose(*child, 0);
    // Counted after the child's own mix, so the difference of two below is just the stages that
    // ending the child creates.
    const int before = int(Find<Audio::CAdd>(Graph()).size());
    child->EndMeteredComposite(9);
    auto adds = Find<Audio::CAdd>(Graph());
    ASSERT_EQ(int(adds.size()), before + 2);
    auto meters = Find<Audio::CMeter>(Graph());
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0]->m_key, 9u);
    Audio::CAdd* pre = adds[adds.size() - 2];
    Audio::CAdd* post = adds.back();
    EXPECT_EQ(Feeding(meters[0], 0), pre);
    EXPECT_EQ(Feeding(post, 1), meters[0]);
    // The gain is about 0.501 and the centre pan about 0.708. Splitting them over two stages puts
    // the meter after the gain but before the pan, so panning does not change what is measured.
    const double gain = std::pow(10.0, -6.0 / 20.0), centre = std::pow(10.0, -3.0 / 20.0);
    EXPECT_NEAR(pre->m_matrix(0, 0), gain, 1e-9);
    EXPECT_NEAR(post->m_matrix(0, 0), centre, 1e-6);
    EXPECT_NEAR(post->m_matrix(1, 1), centre, 1e-6);
    EXPECT_NEAR(post->m_matrix(0, 1), 0.0, 1e-9);
}

TEST_F(AudioTree, VaryingEnvelopesShareOneMaskUntilANewOneIsPushed)
{
    CNodeEnvelope<double> fade(0.0);
    fade.AddKey(CTPos(0), 0.0);
    fade.AddKey(CTPos(20000), -0.5);
    // The transform is needed only while the envelope is pushed and places its keys on the
    // timeline. It can be popped before the clips are composed.
    Root().PushTimelineTransform(ClipAt(0));
    Root().PushVolumeEnvelope(&fade);
    Root().PopTimelineTransform();
    Compose(Root(), 0);
    Compose(Root(), 0);
    auto masks = Find<Audio::CMask>(Graph());
    ASSERT_EQ(masks.size(), 1u);
    auto fans = Find<CDuplicateCmd>(Graph());
    ASSERT_EQ(fans.size(), 1u);
    // Two mixes share one mask, so its output goes through a duplicate command with an output for
    // each of them.
    EXPECT_EQ(fans[0]->GetOutputCount(), 2);
    EXPECT_EQ(Feeding(Find<Audio::CAdd>(Graph())[1], 2), fans[0]);

    // A second envelope drops the mask: the next mix builds one with both.
    CNodeEnvelope<double> swell(0.0);
    swell.AddKey(CTPos(0), -0.25);
    swell.AddKey(CTPos(20000), 0.0);
    Root().PushTimelineTransform(ClipAt(0));
    Root().PushVolumeEnvelope(&swell);
    Root().PopTimelineTransform();
    EXPECT_EQ(Root().GetMask(), nullptr);
    Compose(Root(), 0);
    // The first mask stays in the graph because the earlier mixes still read it; only the tree
    // lets go of it and builds another.
    EXPECT_EQ(Find<Audio::CMask>(Graph()).size(), 2u);
    EXPECT_EQ(Root().GetVolumeEnvelopeCount(), 2u);
    // A none entry keeps the mask.
    Audio::CMask* mask = Root().GetMask();
    Root().PushVolumeEnvelope(nullptr);
    EXPECT_EQ(Root().GetMask(), mask);
}

TEST_F(AudioTree, DamagedListsEndOnlyWhatBeginCompositeMade)
{
    // The root ignores EndComposite.
    Root().EndMeteredComposite(0);
    EXPECT_EQ(m_context.GetAudioTree(), &Root());
    // A parent whose child is still open is not ended.
    CAudioRenderTree* parent = Root().BeginCompositeTree(nullptr);
    CAudioRenderTree* child = parent->BeginCompositeTree(nullptr);
    // The call is ignored while a child is open, so both links of the chain are still there.
    parent->EndComposite(nullptr);
    EXPECT_EQ(Root().GetFirstChild(), parent);
    EXPECT_EQ(parent->GetFirstChild(), child);
    Compose(*child, 0);
    // The proper order, innermost first. The clip mixed two levels down then reaches the root
    // through the parent.
    child->EndComposite(nullptr);
    parent->EndComposite(nullptr);
    EXPECT_EQ(Root().GetFirstChild(), nullptr);
    EXPECT_NE(Root().GetPendingPin(), nullptr);
}

TEST_F(AudioTree, AChildOpenedWithARangeIsCutToItInTheParentsBlock)
{
    // The range is in the parent's local time: ticks of output samples
    // [kBlock + 1000, kBlock + 3000).
    const CTRange range(CTPos((kBlock + 1000) * kTicksPerSample), CTPos((kBlock + 3000) * kTicksPerSample), true,
                        false);
    // The child keeps the parent's whole block as its frame range; the range only limits what is
    // composed into it.
    CAudioRenderTree* child = Root().BeginCompositeTree(&range);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetFrameRange(), Root().GetFrameRange());
    Compose(*child, 0);
    child->PopClipRange(); // a damaged pop cannot widen it again
    Compose(*child, 0);
    // Both clips, before and after the stray pop, must be cut to samples 9192 up to 11192. Clip
    // sample 0 sits at output sample 0, so the request and the destination have the same numbers.
    for (Audio::CFileSource* source : Find<Audio::CFileSource>(Graph())) {
        const Audio::CAudioSourceMap& map = source->GetSourceMap();
        ASSERT_EQ(map.GetSegmentCount(), 1u);
        EXPECT_EQ(map.GetDestination(0), Samples(kBlock + 1000, kBlock + 3000));
        EXPECT_EQ(map.GetRequest(0), Samples(kBlock + 1000, kBlock + 3000));
    }
    // A range wholly outside the block opens a child that renders nothing.
    const CTRange later(CTPos(3 * kBlock * kTicksPerSample), CTPos(4 * kBlock * kTicksPerSample), true, false);
    // Unlike a parent clip range that misses the block, a range passed in still gives a child
    // here, so the calls that follow have a tree to act on. It starts at sample 24576, past the
    // block's end at 16384, and the clip adds no command.
    CAudioRenderTree* outside = Root().BeginCompositeTree(&later);
    ASSERT_NE(outside, nullptr);
    const int commands = Graph().GetCommandCount();
    Compose(*outside, 0);
    EXPECT_EQ(Graph().GetCommandCount(), commands);
}

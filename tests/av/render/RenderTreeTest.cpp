// The render trees: time stacks, layers and composites of the video tree, and the
// choice of source frames.
#include "ClipReaders.h"
#include "Timelines.h"

#include "render/VideoRenderContext.h"
#include "render/VideoRenderTree.h"
#include "render/effects/EffectGroup.h"
#include "render/nodes/BlendNode.h"
#include "render/nodes/FileSourceNode.h"
#include "render/nodes/LinCombNode.h"

#include "Cmd/core/Composite.h"
#include "records/ParamsEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// A transition that is no plain blend, so that the node keeps its progress.
class CTestWipe : public CCompositorParams
{
public:
    // Goes through the implicit copy constructor, so a field added to this class is copied without
    // further work. The caller receives a new object.
    CTestWipe* Clone() const override { return new CTestWipe(*this); }
    // The tests look at nodes and never draw the wipe, so there is no target to create.
    CParamsTarget* CreateTarget() const override { return nullptr; }
};

// By default the begin belongs to the range and the end does not, so neighbours such as 10 to 20
// and 20 to 30 share no position.
CTRange Range(LONGLONG a, LONGLONG b, bool closedLeft = true, bool closedRight = false)
{
    return CTRange(CTPos(a), CTPos(b), closedLeft, closedRight);
}

// A context over one output frame k, output units being frames of 25 per second.
struct Frame
{
    // The engine may be null for tests that only work on the stacks and open no clip. After
    // construction the context is already rendering, so a test can push and compose at once.
    explicit Frame(CRenderEngine* engine, LONGLONG k = 0, FieldSetup setup = {}, LONG interlacing = 0)
        : context(engine)
    {
        // Output position k lies at k * FrameTicks() on the timeline. The context takes both
        // directions, and the second must be the inverse of the first; both are set before
        // BeginRender gets its range in output units.
        const CTimeXForm frameToTicks { double(FrameTicks()), CDouble128() };
        context.SetOutputToTimeline(frameToTicks);
        context.SetTimelineToOutput(frameToTicks.GetInverse());
        context.BeginRender(Range(k, k + 1), CRect(0, 0, kWidth, kHeight), setup, ClipFormat(0, interlacing));
    }
    // The tree belongs to the context, so a reference to it must not outlive the Frame.
    CVideoRenderTree& Tree() { return *context.GetVideoTree(); }
    CVideoRenderContext context;
};

} // namespace

// A pushed range is given in local time and stored after mapping by the transform on top. With
// scale 2 and translation 100, 10 becomes 120 and 20 becomes 140. With scale -1, 10 becomes 90 and
// 20 becomes 80, and the result still runs upwards, closed at 80 and open at 90.
TEST(RenderStacks, ClipRangesMapThroughTheTopTransform)
{
    struct Case
    {
        double scale;
        LONGLONG translation;
        CTRange range;
        CTRange expected;
    };
    const Case cases[] = {
        { 2.0, 100, Range(10, 20), Range(120, 140) },
        // Both ends closed come out begin-closed, end-open.
        { 1.0, 0, Range(10, 20, true, true), Range(10, 20) },
        // A negative scale swaps the mapped ends.
        { -1.0, 100, Range(10, 20), Range(80, 90) },
    };
    for (const Case& c : cases) {
        // Each case needs a new Frame, since the transform and range pushed by the case before
        // would otherwise act on this one.
        Frame frame(nullptr);
        CVideoRenderTree& tree = frame.Tree();
        tree.PushTimelineTransform(CTimeXForm(c.scale, CDouble128(c.translation)));
        // The push uses the transform that is on top at this moment, so the transform has to be
        // pushed first.
        tree.PushClipRange(c.range);
        EXPECT_EQ(tree.GetTopClipRange(), c.expected) << c.scale;
    }
}

TEST(RenderStacks, BottomRangeIsUnboundedAndEmptyIntersectionsAreZero)
{
    Frame frame(nullptr);
    CVideoRenderTree& tree = frame.Tree();
    // Both the smallest LONGLONG and 2^62 lie inside, so before the first push the bottom entry
    // cuts nothing away.
    EXPECT_TRUE(tree.GetTopClipRange().Contains(CTPos(std::numeric_limits<LONGLONG>::min())));
    EXPECT_TRUE(tree.GetTopClipRange().Contains(CTPos(LONGLONG(1) << 62)));
    EXPECT_TRUE(tree.IsVisible());
    tree.PushClipRange(Range(100, 200));
    // A new range is intersected with the one on top, so pushing can only narrow it. The ranges
    // 100 to 200 and 10 to 50 do not meet.
    tree.PushClipRange(Range(10, 50));
    // An empty intersection is stored as 0 to 0 and not as the reversed pair 100 to 50, so later
    // code meets a single form of empty range.
    EXPECT_EQ(tree.GetTopClipRange(), Range(0, 0));
    EXPECT_FALSE(tree.IsVisible());
    tree.PopClipRange();
    // The pop brings back the outer range unchanged, because the intersection was stored as a
    // separate entry.
    EXPECT_EQ(tree.GetTopClipRange(), Range(100, 200));
}

// A nested tree takes over the values in force at its start and not the history behind them, so
// its pops cannot reach into the stacks of the parent.
TEST(RenderStacks, NestedTreeStartsFromItsParentsTops)
{
    Frame frame(nullptr);
    CVideoRenderTree& tree = frame.Tree();
    tree.PushTimelineTransform(CTimeXForm(1.0, CDouble128(0)));
    // Ten frames from 0 include the frame being rendered, so the nested tree lies in view and is
    // opened.
    tree.PushClipRange(Range(0, 10 * FrameTicks()));
    tree.PushTimelineTransform(CTimeXForm(2.0, CDouble128(5)));
    CVideoRenderTree* child = tree.BeginCompositeTree(nullptr);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetTopTimelineTransform(), tree.GetTopTimelineTransform());
    EXPECT_EQ(child->GetTopClipRange(), tree.GetTopClipRange());
    EXPECT_EQ(child->GetBounds(), tree.GetBounds());
    // The parent holds three transforms by now: the bottom one and two pushed ones. The child
    // starts with a single entry that equals the parent's top.
    EXPECT_EQ(child->GetTransformDepth(), 1u);
}

// Pops without a push must leave the bottom entry of each stack in place, so that reading the top
// always finds a value. Three rounds make sure that repeated pops do no harm either.
TEST(RenderStacks, UnbalancedPopsKeepTheBottomEntries)
{
    Frame frame(nullptr);
    CVideoRenderTree& tree = frame.Tree();
    for (int i = 0; i < 3; ++i) {
        tree.PopTimelineTransform();
        tree.PopClipRange();
        tree.PopOpacity();
        tree.PopBlendMode();
        tree.PopCompositor();
        tree.PopCropEnvelope();
        tree.PopMotionEnvelope();
        tree.PopEffects();
        tree.PopParamsBaseFormat();
    }
    EXPECT_EQ(tree.GetTransformDepth(), 1u);
    EXPECT_EQ(tree.GetClipRangeDepth(), 1u);
    // These are the neutral values at the bottom: full opacity and blend mode 1.
    EXPECT_EQ(tree.GetTopOpacity(), 1.0);
    EXPECT_EQ(tree.GetTopBlendMode(), 1);
    // An end on the root and a release after a pop are ignored.
    CVideoEffectUser* group = tree.CreateEffectsComposite();
    tree.PushEffects(group);
    tree.PopEffects();
    tree.ReleaseEffectsComposite(group);
    tree.EndComposite();
    // After all the surplus calls the render can still be ended and yields a result.
    frame.context.EndRender();
    EXPECT_TRUE(frame.context.GetResult());
}

// Both halves expect one command, but for different reasons: in the first Finish adds it, in the
// second the test does and Finish must add none.
TEST(RenderStacks, FinishAddsTheDefaultCommandOnlyWithoutAPendingPin)
{
    Frame frame(nullptr);
    Cmd::CComposite* composite = frame.context.GetComposite();
    frame.context.Finish();
    EXPECT_EQ(composite->GetCommandCount(), 1);
    Frame pending(nullptr);
    // Applying a command leaves its output pin pending, and that pin has to become the result pin.
    pending.Tree().ApplyCommand(pending.context.CreateDefaultCommand());
    pending.context.Finish();
    EXPECT_EQ(pending.context.GetComposite()->GetCommandCount(), 1);
    EXPECT_EQ(pending.context.GetResultPin(), pending.Tree().GetPendingPin());
}

// Offers two readable clips and an engine to the tests below. A ends at 75 and B at 100, the same
// limits that the tests pass when they compose the clips.
class VideoTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = m_clips.Add("A.clip", 40, 75);
        m_b = m_clips.Add("B.clip", 220, 100);
    }
    CRenderEngine* Engine() { return &m_engine.Get(); }
    // A clip layer is a linear combination over file sources, and the name is taken from the first
    // of them. For a null pointer or a node of another shape the casts give null and the name is
    // empty, so a wrong tree fails the comparison instead of crashing.
    static CString NameOf(const CVideoNode* node)
    {
        const auto* comb = dynamic_cast<const CLinCombNode*>(node);
        const auto* source = comb ? dynamic_cast<const CFileSourceNode*>(comb->GetFirstChild()) : nullptr;
        return source ? source->GetName() : CString();
    }

    // Members are destroyed in reverse order, so the engine goes before the clip library. Keep the
    // library declared first.
    ClipLibrary m_clips;
    TestEngine m_engine;
    std::wstring m_a, m_b;
};

// A clip laid plainly over another hides it, so the lower one is dropped from the tree. A
// transition needs both pictures, so there the lower clip has to remain as the background of the
// new layer.
TEST_F(VideoTree, PlainSecondClipReplacesTheFirstAndACompositorKeepsIt)
{
    Kernel::CPtr<CTestWipe> wipe(new CTestWipe);
    const CParamsEnvelope<CCompositorParams, CCompositorOp> envelope(wipe.Get());
    const CTRange span(CTPos(0), CTPos(10 * FrameTicks()), true, false);
    for (bool compositor : { false, true }) {
        Frame frame(Engine(), 2);
        CVideoRenderTree& tree = frame.Tree();
        tree.Compose(m_a.c_str(), 0, CTPos(0), CTPos(75), false, nullptr);
        // Pushed between the two calls, so that it applies to the second clip only.
        if (compositor)
            tree.PushCompositor(&envelope, &span, KeyInterpolation_Linear, false, nullptr);
        tree.Compose(m_b.c_str(), 0, CTPos(0), CTPos(100), false, nullptr);
        CBlendNode* root = tree.GetCompositeRoot();
        ASSERT_TRUE(root);
        // Layers do not stand side by side: the root has one child, and what lies below a layer
        // hangs in that layer as its background.
        ASSERT_EQ(root->GetChildCount(), 1);
        auto* layer = dynamic_cast<CBlendNode*>(root->GetFirstChild());
        ASSERT_TRUE(layer);
        EXPECT_EQ(NameOf(layer->GetLayer()), CString(m_b.c_str()));
        auto* below = dynamic_cast<CBlendNode*>(layer->GetBackground());
        if (compositor) {
            ASSERT_TRUE(below);
            // Progress is taken at the middle of the frame: frame 2 of a span of ten gives 2.5 /
            // 10 = 0.25, not 0.2.
            EXPECT_NEAR(layer->GetProgress(), 2.5 / 10, 1e-9);
            EXPECT_EQ(NameOf(below->GetLayer()), CString(m_a.c_str()));
        } else {
            EXPECT_FALSE(below);
            EXPECT_TRUE(layer->GetBackground()->IsNull());
        }
    }
}

// The opacity of the parent acts once on the finished composite. The layer inside stays at 255 and
// the root of the composite takes 0.5 * 255 = 127.5, rounded to 128; applied to both, it would
// fade the clip twice.
TEST_F(VideoTree, NestedCompositeTakesTheParentsOpacity)
{
    Frame frame(Engine(), 2);
    CVideoRenderTree& tree = frame.Tree();
    tree.PushOpacity(0.5);
    CVideoRenderTree* child = tree.BeginCompositeTree(nullptr);
    child->Compose(m_a.c_str(), 0, CTPos(0), CTPos(75), false, nullptr);
    EXPECT_EQ(static_cast<CBlendNode*>(child->GetCompositeRoot()->GetFirstChild())->GetOpacity(), 255);
    EXPECT_EQ(child->GetCompositeRoot()->GetOpacity(), 128);
    child->EndComposite();
    tree.PushOpacity(0.5);
    EXPECT_DOUBLE_EQ(tree.GetTopOpacity(), 0.25);
    // Nested pushes multiply, and 0.25 * 255 = 63.75 is rounded to 64. The new node is not part of
    // the tree, so the test has to free it.
    std::unique_ptr<CBlendNode> layer(tree.MakeLayerNode());
    EXPECT_EQ(layer->GetOpacity(), 64);
}

TEST_F(VideoTree, CompositorEntriesOutsideTheirRangeOrWithoutOne)
{
    Kernel::CPtr<CTestWipe> wipe(new CTestWipe);
    const CParamsEnvelope<CCompositorParams, CCompositorOp> envelope(wipe.Get());
    Frame frame(Engine(), 20);
    CVideoRenderTree& tree = frame.Tree();
    // Without a range no progress can be worked out. The entry keeps its parameters and marks the
    // progress as -1, both in the entry and in the parameters.
    tree.PushCompositor(&envelope, nullptr, KeyInterpolation_Linear, false, nullptr);
    ASSERT_TRUE(tree.GetTopCompositor()->params);
    EXPECT_EQ(tree.GetTopCompositor()->progress, -1.0);
    EXPECT_EQ(tree.GetTopCompositor()->params->GetProgress(), -1.0);
    const CTRange before(CTPos(0), CTPos(10 * FrameTicks()), true, false);
    // Frame 20 lies behind the ten frames of this range. The entry is still pushed, only without
    // parameters, so that the later pop has something to take off and the entry below is not lost.
    tree.PushCompositor(&envelope, &before, KeyInterpolation_Linear, false, nullptr);
    EXPECT_FALSE(tree.GetTopCompositor()->params);
    EXPECT_EQ(tree.GetCompositorCount(), 2u);
    // The empty entry is passed over for the one below.
    CBlendNode* layer = tree.MakeLayerNode();
    EXPECT_TRUE(layer->IsCompositor());
    EXPECT_EQ(layer->GetProgress(), -1.0);
    delete layer;
}

// The scale is the output size divided by the base size, so a base of 360 by 288 that fits twice
// into the output in each direction gives 2.0.
TEST_F(VideoTree, ParamsBaseFormatPushesTheScaleNearerOne)
{
    Frame frame(Engine());
    CDIBFormat base(CSize(360, 288));
    frame.Tree().PushParamsBaseFormat(base);
    EXPECT_EQ(frame.Tree().GetTopBaseScale().GetScaleX(), 2.0);
    EXPECT_EQ(frame.Tree().GetTopBaseScale().GetScaleY(), 2.0);
}

// Frame 5 lies outside a range of one frame. The clip is readable, so the range alone keeps it
// out. BeginComposite answers with null, which callers must check, and Compose leaves the tree
// without a root.
TEST_F(VideoTree, CompositeOutsideItsRangeIsNotOpened)
{
    Frame frame(Engine(), 5);
    frame.Tree().PushClipRange(CTRange(CTPos(0), CTPos(FrameTicks()), true, false));
    EXPECT_EQ(frame.Tree().BeginComposite(nullptr), nullptr);
    frame.Tree().Compose(m_a.c_str(), 0, CTPos(0), CTPos(75), false, nullptr);
    EXPECT_FALSE(frame.Tree().GetCompositeRoot());
}

// Frame choice

struct Tap
{
    // Together with its field and weight this describes one source read, copied out of the node so
    // that it can be compared after the node is gone.
    LONG frame;
    LONG field;
    double weight;
};

class FrameChoice : public VideoTree
{
protected:
    // Walks the children and the coefficients in step, since coefficient i belongs to child i. No
    // node gives an empty list. The node was made outside the tree and is deleted here, after its
    // values have been copied.
    std::vector<Tap> Taps(CVideoRenderTree& tree, const std::wstring& clip, LONGLONG start, LONGLONG end, bool loop)
    {
        std::vector<Tap> taps;
        CLinCombNode* node = tree.MakeFileSourceNode(clip.c_str(), 0, CTPos(start), CTPos(end), loop, nullptr);
        if (!node)
            return taps;
        int i = 0;
        for (CVideoNode* child = node->GetFirstChild(); child; child = child->GetNextSibling(), ++i) {
            auto* source = static_cast<CFileSourceNode*>(child);
            taps.push_back({ source->GetFrame(), source->GetSourceField(), node->GetCoefficients()[size_t(i)] });
        }
        delete node;
        return taps;
    }
};

// At normal speed output frame k reads clip frame k. Looping wraps at the end, so 45 over 20
// frames gives 45 - 2 * 20 = 5; without looping, 80 stops at 74, the last of 75 frames. An end of
// 0 still reads frame 0. At 12.5 of 25 frames a second only every second frame counts, so 11 falls
// back to 10 and 13 to 12.
TEST_F(FrameChoice, FixedRateLoopingClampingAndSamplingRates)
{
    struct Case
    {
        LONGLONG k;
        bool loop;
        LONGLONG end;
        double sampling;
        LONG kernel;
        std::vector<LONG> frames;
    };
    const Case cases[] = {
        { 10, false, 75, -1, 2, { 10 } },
        { 45, true, 20, -1, 2, { 5 } },
        { 80, false, 75, -1, 2, { 74 } },
        { 0, false, 0, -1, 2, { 0 } },
        // 12.5 on 25 frames a second without a kernel: only even frames.
        { 11, false, 75, 12.5, 0, { 10 } },
        { 13, false, 75, 12.5, 0, { 12 } },
    };
    for (const Case& c : cases) {
        Frame frame(Engine(), c.k);
        frame.context.SetTemporalCap(4);
        CVideoRenderTree& tree = frame.Tree();
        // Makes one local unit equal to one frame, so that the start and end given to Taps can be
        // written as frame numbers.
        tree.PushTimelineTransform(CTimeXForm(double(FrameTicks()), CDouble128()));
        tree.PushSamplingRate(c.sampling);
        tree.PushTemporalResampling(c.kernel);
        const std::vector<Tap> taps = Taps(tree, m_a, 0, c.end, c.loop);
        ASSERT_EQ(taps.size(), c.frames.size()) << c.k;
        for (size_t i = 0; i < taps.size(); ++i) {
            EXPECT_EQ(taps[i].frame, c.frames[i]) << c.k;
            EXPECT_EQ(taps[i].field, 2);
            EXPECT_DOUBLE_EQ(taps[i].weight, 1.0);
        }
    }
    // With a kernel the half-rate clip at normal speed is filtered over several frames.
    Frame frame(Engine(), 11);
    frame.context.SetTemporalCap(4);
    frame.Tree().PushTimelineTransform(CTimeXForm(double(FrameTicks()), CDouble128()));
    frame.Tree().PushSamplingRate(12.5);
    frame.Tree().PushTemporalResampling(3);
    const std::vector<Tap> taps = Taps(frame.Tree(), m_a, 0, 75, false);
    // Frame 11 lies between the samples 10 and 12, so a kernel has to draw on at least two frames.
    ASSERT_GE(taps.size(), 2u);
    double sum = 0;
    for (const Tap& tap : taps) {
        // The reduced rate still holds under the kernel: odd frames must not be among the reads.
        EXPECT_EQ(tap.frame % 2, 0);
        sum += tap.weight;
    }
    // The weights have to add up to 1, or filtering would make the picture brighter or darker.
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

// The field index counts two fields to a frame, so 15 = 2 * 7 + 1. With field rendering off the
// same frame is read with field 2, the value that the progressive clips above give as well.
TEST_F(FrameChoice, InterlacedSourcesReadTheFieldOfTheSampledHalf)
{
    const std::wstring tff = m_clips.Add("T.clip", 90, 75, 1);
    for (bool fieldRendering : { true, false }) {
        // The later half of frame 7 is field index 15: frame 7, field 1.
        Frame frame(Engine(), 7, FieldSetup { 0, 1, 1, 0 }, 1);
        frame.context.SetFieldRendering(fieldRendering);
        frame.Tree().PushTimelineTransform(CTimeXForm(double(FrameTicks()), CDouble128()));
        // Kernel 0 turns filtering off, so exactly one read is expected and its field can be
        // checked directly.
        frame.Tree().PushTemporalResampling(0);
        const std::vector<Tap> taps = Taps(frame.Tree(), tff, 0, 75, false);
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_EQ(taps[0].frame, 7);
        EXPECT_EQ(taps[0].field, fieldRendering ? 1 : 2);
    }
}

TEST_F(FrameChoice, UnreadableClipsAddNothing)
{
    Frame frame(Engine(), 1);
    CVideoRenderTree& tree = frame.Tree();
    tree.Compose(L"/nonexistent/clip", 0, CTPos(0), CTPos(10), false, nullptr);
    // This clip can be read, as the other tests show with 0 as the second argument; the 3 is what
    // makes this call add nothing.
    tree.Compose(m_a.c_str(), 3, CTPos(0), CTPos(10), false, nullptr);
    EXPECT_FALSE(tree.GetCompositeRoot());
    frame.context.EndRender();
    // Even with nothing composed there is a result object. It is a null node and not a null
    // pointer, so it can be asked directly.
    EXPECT_TRUE(frame.context.GetResult()->IsNull());
}

// Each pass builds a new context on the same engine, so the format must be remembered beyond a
// single render.
TEST_F(FrameChoice, FormatQueriesAfterTheFirstProbeComeFromTheCache)
{
    for (int i = 0; i < 3; ++i) {
        Frame frame(Engine(), i);
        frame.Tree().Compose(m_a.c_str(), 0, CTPos(0), CTPos(75), false, nullptr);
    }
    // The counter is static, so this check needs it to stand at 0 when the test begins. Adding the
    // two clips in SetUp must not count as a probe.
    EXPECT_EQ(ClipLibrary::s_probes.load(), 1);
}

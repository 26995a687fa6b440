// Node trees: their dump, what they emit, the simplification passes, effect trees,
// and the graph passes that follow emission.
#include "ClipReaders.h"

#include "render/effects/EffectGroup.h"
#include "render/effects/EffectLeaf.h"
#include "render/nodes/BlendNode.h"
#include "render/nodes/FileSourceNode.h"
#include "render/nodes/FormatNode.h"
#include "render/nodes/KillNode.h"
#include "render/nodes/LinCombNode.h"
#include "render/nodes/NodeGraphBuilder.h"
#include "render/nodes/NullNode.h"
#include "render/nodes/TransformNode.h"

#include "Cmd/Video/blend/AlphaBlend.h"
#include "Cmd/Video/fields/FieldSplit.h"
#include "Cmd/Video/sources/FileSource.h"
#include "Cmd/Video/blend/LinComb.h"
#include "Cmd/Video/procedural/ProcEffect.h"
#include "Cmd/Video/transform/TransformCmd.h"
#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"
#include "pipeline/SimplifyDisjointed.h"
#include "pipeline/SimplifyDup.h"
#include "effects/adjustments/InvertParams.h"
#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"

#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// The formats keep the order in which they are listed, and StreamFormatChoice depends on that: its
// bicubic case expects the first entry to remain the chosen one.
CVideoStreamInfoArray Formats(std::initializer_list<CVideoStreamInfo> infos)
{
    CVideoStreamInfoArray array;
    for (const CVideoStreamInfo& info : infos)
        array.AddFormat(&info);
    return array;
}

// Starts from the common clip format and replaces only the picture part, so two results with the
// same interlacing differ in nothing but size and pixel format. The stream choice tests need that:
// rate and length never decide there.
CVideoStreamInfo Sized(LONG width, LONG height, LONG pixel, LONG interlacing = 0)
{
    CVideoStreamInfo info = ClipFormat(75, interlacing);
    CDIBFormat format(CSize(width, height));
    format.SetPixelFormat(PixelFormat(pixel));
    info.SetDIBFormat(format);
    return info;
}

// The defaults describe a plain read of frame 3 with field 2, an identity transform and resample
// 2. Two calls with the same arguments give equal reads, which the graph tests rely on. The node
// comes back as a raw pointer: append it to a parent, which then frees it, or hold it in a
// unique_ptr.
CFileSourceNode* Source(const CVideoStreamInfoArray& available, const CVideoStreamInfo& requested,
                        LONG sourceField = 2, const Q2DLtPlanar& transform = Q2DLtPlanar(), LONG resample = 2,
                        LONG frame = 3)
{
    return new CFileSourceNode(_T("clip"), 0, frame, available, requested, sourceField, -1, 1, transform, resample,
                               Q2DDblRect(0, 1, 0, 1));
}

// Class names of a composite's commands, in order.
std::vector<std::string> Commands(Cmd::CComposite* composite)
{
    std::vector<std::string> names;
    for (Cmd::CAllIterator it(composite); !it.IsDone(); it.Next())
    {
        const std::string name = CStringA(it.Current()->GetRuntimeClass()->m_lpszClassName).GetString();
        // A qualified name is cut after its last colon. In Cmd::CDuplicateCmd that colon is at
        // index 4, so the text from index 5 is kept; a name without a colon is kept from index 0.
        // The expected lists can therefore leave out namespaces.
        names.push_back(name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1));
    }
    return names;
}

// Runs one tree through a builder of its own and hands back the finished commands. Finish has to
// follow Emit and precede any look at the composite. The builder ends with this call, while the
// returned pointer keeps the composite alive for the caller.
Kernel::CPtr<Cmd::CComposite> Emit(CVideoNode& root)
{
    Kernel::CPtr<Cmd::CComposite> composite(new Cmd::CComposite);
    CNodeGraphBuilder builder(composite.Get());
    root.Emit(builder);
    builder.Finish();
    return composite;
}

// Gives the first command of type T in iteration order, or null if there is none; further ones of
// the same type are not seen. The pointer is borrowed and lasts only as long as the composite
// holds the command.
template <class T>
T* Find(Cmd::CComposite* composite)
{
    for (Cmd::CAllIterator it(composite); !it.IsDone(); it.Next())
        if (auto* found = dynamic_cast<T*>(it.Current()))
            return found;
    return nullptr;
}

// Several tests pass Get() of this temporary straight to a leaf and read the parameters later
// through that leaf. The temporary ends with the statement, so a leaf has to hold a reference or a
// copy of its own.
Kernel::CPtr<Effects::CInvertParams> Invert(double opacity)
{
    Kernel::CPtr<Effects::CInvertParams> params(new Effects::CInvertParams);
    params->SetOpacity(opacity);
    return params;
}

} // namespace

// Compares the whole text, so a change in spacing, number format or field order fails here.
// Children are printed in the order they were appended: the null background first, then the source
// as the layer.
TEST(NodeDump, BlendOverNullAndFileSourceIsThreeLines)
{
    const CVideoStreamInfo info = Sized(720, 576, 4);
    CBlendNode blend(255, 1);
    blend.AppendChild(new CNullNode);
    blend.AppendChild(Source(Formats({ info }), info));
    CString text;
    blend.Dump(text);
    // The first dump line is spread over two literals that the compiler joins. The text thus has
    // three line ends, one for each node.
    const CString expected =
        _T("- Blend: FX=0, Killpos=None, vkill=2, opacity=255, m_lt1=(1.00, 0.00, 0.00 | 0.00, 1.00, 0.00 | 0.00, 0.00, ")
        _T("1.00), m_lt2=(1.00, 0.00, 0.00 | 0.00, 1.00, 0.00 | 0.00, 0.00, 1.00)\n")
        _T("| - Null\n")
        _T("| - File: clip, frame 3, field 2, ix=(2, 2), lt=(1.00, 0.00, 0.00 | 0.00, 1.00, 0.00 | 0.00, 0.00, 1.00)\n");
    EXPECT_EQ(text, expected);
}

// With 7 as its second constructor argument the blend command stays at an identity transform and
// resample 1. The scale and resample 3 set on the node have to turn up in a separate transform
// command instead, or the layer would be drawn unscaled.
TEST(NodeEmission, PerPixelBlendLeavesTheTransformToACommandOfItsOwn)
{
    const CVideoStreamInfo info = Sized(720, 576, 4);
    CBlendNode blend(200, 7);
    // Frames 1 and 2 make the two reads differ, so background and layer stay two distinct sources.
    blend.AppendChild(Source(Formats({ info }), info, 2, Q2DLtPlanar(), 2, 1));
    blend.AppendChild(Source(Formats({ info }), info, 2, Q2DLtPlanar(), 2, 2));
    blend.SetLayerTransform(Q2DLtPlanar(Q2DLtScale(2, 2)));
    blend.SetResample(3);
    Kernel::CPtr<Cmd::CComposite> composite = Emit(blend);
    auto* alpha = Find<Cmd::Video::CAlphaBlend>(composite.Get());
    auto* transform = Find<Cmd::Video::CTransformCmd>(composite.Get());
    // Find returns null for a missing command, and the checks below dereference both pointers, so
    // the test has to stop here in that case.
    ASSERT_TRUE(alpha && transform);
    EXPECT_TRUE(alpha->GetTransform().IsIdentity());
    EXPECT_EQ(alpha->GetResample(), 1);
    EXPECT_EQ(transform->GetResample(), 3);
    EXPECT_TRUE(transform->GetTransform() == Q2DLtPlanar(Q2DLtScale(2, 2)));
    // Input 1 belongs to the second child, the layer. This proves that the scale is applied to the
    // layer and not to the background or to the blended picture.
    EXPECT_EQ(transform->GetOutput(0)->GetPeer(), alpha->GetInput(1));
}

// Covers two short cuts of the linear combination: a single child is emitted without any combining
// command, and two fields of the same frame come from one file read that a field split divides.
TEST(NodeEmission, OneCoefficientEmitsItsChildAndFieldsOfOneFrameShareOneRead)
{
    const CVideoStreamInfo info = Sized(720, 576, 4, 1);
    CLinCombNode single;
    single.Append(Source(Formats({ info }), info), 0.5);
    // The composite is a temporary that lives until the end of this statement. That is long
    // enough, because Commands returns copies of the names and no pointers into it.
    EXPECT_EQ(Commands(Emit(single).Get()), std::vector<std::string> { "CFileSource" });

    CLinCombNode both;
    both.Append(Source(Formats({ info }), info, 0), 0.5);
    both.Append(Source(Formats({ info }), info, 1), 0.5);
    // Each source wants a single field of its own (kills pushed into them).
    PushKill(both.GetFirstChild(), 1);
    // The kill number names the field that is dropped, so the numbers run crosswise to the source
    // fields: the read of field 0 loses field 1, and the read of field 1 loses field 0.
    PushKill(both.GetLastChild(), 0);
    Kernel::CPtr<Cmd::CComposite> composite = Emit(both);
    const std::vector<std::string> names = Commands(composite.Get());
    EXPECT_EQ(std::count(names.begin(), names.end(), "CFileSource"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CFieldSplit"), 1);
}

// The order of the two passes matters. While the inner blend has opacity 128 it changes the
// picture and cannot be dropped; only after folding has raised it to 255 over a null background
// does it merely pass its source through.
TEST(NodeSimplify, OpacitiesFoldIntoOneBlendAndTheInnerOneGoes)
{
    const CVideoStreamInfo info = Sized(720, 576, 4);
    auto* root = new CFormatNode;
    auto* outer = new CBlendNode(128, 1);
    auto* inner = new CBlendNode(128, 1);
    inner->AppendChild(new CNullNode);
    inner->AppendChild(Source(Formats({ info }), info));
    outer->AppendChild(Source(Formats({ info }), info, 2, Q2DLtPlanar(), 2, 9));
    outer->AppendChild(inner);
    root->AppendChild(outer);
    root->FoldOpacity();
    // 128 * 128 / 255 is 64.25, kept as 64. The inner blend must go to 255 in the same pass,
    // otherwise its share would be applied twice.
    EXPECT_EQ(outer->GetOpacity(), 64);
    EXPECT_EQ(inner->GetOpacity(), 255);
    root->RemovePassThroughs();
    // The second child of the outer blend was the inner blend, so finding a file source there
    // shows that the source moved up into its place. The inner pointer is not used from here on.
    EXPECT_TRUE(dynamic_cast<CFileSourceNode*>(outer->GetLayer()));
    // Deleting the root frees the whole tree; outer and inner are only borrowed pointers into it.
    delete root;
}

TEST(NodeSimplify, KillsReachTheSourcesWhereTransformsAllow)
{
    const CVideoStreamInfo interlaced = Sized(720, 576, 4, 1);
    {
        // A shift of three lines under a kill of field 0: the source reads field 0
        // alone, shifted by one field line.
        CFormatNode root;
        auto* kill = new CKillNode(0);
        auto* shift = new CTransformNode(Q2DLtPlanar(Q2DLtTranslate(0, 3)), 2);
        shift->AppendChild(Source(Formats({ interlaced }), interlaced));
        kill->AppendChild(shift);
        root.AppendChild(kill);
        root.Simplify(false);
        // A source directly below the root means that the kill and the shift have both been
        // absorbed. The pointers to those two nodes must not be used after Simplify.
        auto* source = dynamic_cast<CFileSourceNode*>(root.GetFirstChild());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->GetTargetCode(), 3);
        EXPECT_DOUBLE_EQ(source->GetTransform().Matrix()(1, 2), 1.0);
    }
    {
        // A vertical scale of 2 cannot be seen in field space: the kill stays.
        CFormatNode root;
        auto* kill = new CKillNode(0);
        auto* scale = new CTransformNode(Q2DLtPlanar(Q2DLtScale(1, 2)), 2);
        scale->AppendChild(new CNullNode);
        kill->AppendChild(scale);
        root.AppendChild(kill);
        // Runs the kill pass alone, so that no other simplification can account for what is left
        // below the root.
        root.PushKillsDown();
        EXPECT_TRUE(dynamic_cast<CKillNode*>(root.GetFirstChild()));
    }
}

// A smaller stream may replace the requested one if the transform shrinks the picture anyway.
// Halving 720 gives 360, the width of the second stream, and the remaining scale is 0.5 / (360 /
// 720) = 1.0, so picture size and transform have to change together.
TEST(NodeSimplify, StreamFormatChoice)
{
    const CVideoStreamInfo full = Sized(720, 576, 4), half = Sized(360, 288, 4), other = Sized(360, 288, 1);
    const Q2DLtPlanar halving(Q2DLtScale(0.5, 0.5));
    struct Case
    {
        CVideoStreamInfoArray available;
        LONG resample;
        LONG expectedWidth;
        double expectedScale;
    };
    const Case cases[] = {
        // A half-size stream of the same pixel format and rate is read instead,
        // and the transform loses its halving.
        { Formats({ full, half }), 2, 360, 1.0 },
        // Bicubic keeps the first format.
        { Formats({ full, half }), 3, 720, 0.5 },
        // Nothing qualifies: the node stays as it was.
        { Formats({ other }), 2, 360, 0.5 },
    };
    for (const Case& c : cases) {
        // This node never joins a tree, so the unique_ptr has to free it.
        std::unique_ptr<CFileSourceNode> source(Source(c.available, full, 2, halving, c.resample));
        // Held by value, so it still shows the earlier choice after the next call.
        const CVideoStreamInfo before = source->GetChosen();
        source->ChooseSourceFormats(false);
        EXPECT_EQ(source->GetChosen().GetDIBFormat().GetWidth(), c.expectedWidth) << c.resample;
        EXPECT_NEAR(source->GetTransform().Matrix()(0, 0), c.expectedScale, 1e-9) << c.resample;
        // Only the last case offers a single format. It is already the chosen one, which is why
        // the expected width is 360 although 720 was requested, and the scale stays at 0.5.
        if (c.available.GetFormatCount() == 1) {
            EXPECT_TRUE(source->GetChosen() == before);
        }
    }
}

// The root asks for pixel format 8 and the source can deliver it. That stream is taken only while
// the picture is passed on as read; a shift of 5 to the side keeps the source at format 4.
TEST(NodeSimplify, FormatHintPicksTheCompressedStreamOnlyForAnUntouchedRead)
{
    const CVideoStreamInfo plain = Sized(720, 576, 4), dv = Sized(720, 576, 8);
    for (bool moved : { false, true }) {
        CFormatNode root;
        root.AddFormat(8);
        root.AppendChild(Source(Formats({ plain, dv }), plain, 2,
                                moved ? Q2DLtPlanar(Q2DLtTranslate(5, 0)) : Q2DLtPlanar()));
        // The return value tells whether the tree changed: true when the source switches streams,
        // false when the shift prevents it.
        EXPECT_EQ(root.Simplify(false), !moved);
        auto* source = dynamic_cast<CFileSourceNode*>(root.GetFirstChild());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->GetChosen().GetDIBFormat().GetPixelFormat(), moved ? 4 : 8);
    }
}

// Follows an opacity from the group into the tree and then into the effect parameters. The group
// pushes 0.5 before it opens the nested composite, so the opacity lands on the nested node and not
// on the root or the leaf.
TEST(EffectTrees, NestedOpacityMixesIntoTheLeaf)
{
    Kernel::CPtr<Effects::CInvertParams> invert = Invert(1.0);
    CNodeEnvelope<double> unused;
    // The envelope is built on the raw pointer, so invert is declared first and outlives it.
    const CParamsEnvelope<CEffectParams, CEffectOp> envelope(invert.Get());
    CEffectGroup root(CDIBFormat(CSize(720, 576)), 1, 1);
    root.PushOpacity(0.5);
    CVideoEffectUser* nested = root.BeginComposite();
    nested->AddEffect(&envelope, nullptr);
    std::unique_ptr<CEffectNode> tree(root.BuildEffectTree());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetOpacity(), 255);
    ASSERT_EQ(tree->GetChildCount(), 1);
    // 0.5 * 255 is 127.5, rounded up to 128.
    EXPECT_EQ(tree->GetFirstChild()->GetOpacity(), 128);
    ASSERT_TRUE(tree->GetFirstChild()->GetFirstChild()->IsLeaf());
    EXPECT_EQ(tree->GetFirstChild()->GetFirstChild()->GetOpacity(), 255);
    tree->Simplify();
    ASSERT_EQ(tree->GetChildCount(), 1);
    auto* leaf = dynamic_cast<CEffectLeaf*>(tree->GetFirstChild());
    ASSERT_TRUE(leaf);
    // The middle node is gone and its share now sits in the parameters: 1.0 * 128 / 255, about
    // 0.502. The expected value is not 0.5, because the rounding to 128 came first.
    EXPECT_NEAR(static_cast<Effects::CInvertParams*>(leaf->GetParams())->GetOpacity(), 128 / 255.0, 1e-9);
}

TEST(EffectTrees, OpacitiesMultiplyAndTinyOnesDrop)
{
    Kernel::CPtr<Effects::CInvertParams> invert = Invert(1.0);
    const CParamsEnvelope<CEffectParams, CEffectOp> envelope(invert.Get());
    CEffectGroup group(CDIBFormat(CSize(720, 576)), 1, 1);
    group.PushOpacity(0.5);
    group.PushOpacity(0.5);
    group.AddEffect(&envelope, nullptr);
    // The group keeps the product 0.5 * 0.5 as a double; the steps of 255 only come in when the
    // tree is built.
    EXPECT_DOUBLE_EQ(group.GetFirstChild()->GetOpacity(), 0.25);
    CEffectGroup faint(CDIBFormat(CSize(720, 576)), 1, 1);
    faint.PushOpacity(0.001);
    faint.AddEffect(&envelope, nullptr);
    // 0.001 * 255 is 0.255, which is nearer to 0 than to 1, so the only effect drops out. No tree
    // is built then, and callers must be ready for null.
    EXPECT_EQ(faint.BuildEffectTree(), nullptr);
}

TEST(EffectTrees, NeighboursMergeUnlessAPartialNodeStandsBetween)
{
    CEffectNode merged;
    merged.AppendChild(new CEffectLeaf(Invert(0.3).Get(), nullptr, 255));
    merged.AppendChild(new CEffectLeaf(Invert(0.3).Get(), nullptr, 255));
    merged.Simplify();
    ASSERT_EQ(merged.CountLeaves(), 1);
    auto* leaf = static_cast<CEffectLeaf*>(merged.GetFirstChild());
    // An inversion of opacity a turns x into x(1 - 2a) + a, so two in a row act as one of opacity
    // a + b - 2ab. Here that is 0.3 + 0.3 - 0.18 = 0.42; for two full ones below it is 1 + 1 - 2 =
    // 0.
    EXPECT_NEAR(static_cast<Effects::CInvertParams*>(leaf->GetParams())->GetOpacity(), 0.42, 1e-9);
    // Two full inversions undo each other and the merged leaf goes as a no-op.
    CEffectNode undone;
    undone.AppendChild(new CEffectLeaf(Invert(1.0).Get(), nullptr, 255));
    undone.AppendChild(new CEffectLeaf(Invert(1.0).Get(), nullptr, 255));
    undone.Simplify();
    EXPECT_EQ(undone.CountLeaves(), 0);

    CEffectNode apart;
    apart.AppendChild(new CEffectLeaf(Invert(1.0).Get(), nullptr, 255));
    // This node mixes the result of its leaves with the untouched picture, so the full leaf before
    // it cannot be joined with the leaves inside. Those two differ in opacity, 255 and 200, and
    // stay separate as well.
    auto* partial = new CEffectNode(100);
    partial->AppendChild(new CEffectLeaf(Invert(0.5).Get(), nullptr, 255));
    partial->AppendChild(new CEffectLeaf(Invert(0.5).Get(), nullptr, 200));
    apart.AppendChild(partial);
    // Calls the merge alone, since the full Simplify would also fold opacities and could change
    // the leaf count for another reason.
    apart.MergeAdjacent();
    EXPECT_EQ(apart.CountLeaves(), 3);
}

// An opacity below 255 needs the picture twice: once through the effect and once untouched. The
// weights 200/255 and 55/255 add up to 1, so the overall level is kept.
TEST(EffectTrees, PartialNodeMixesWetAndDry)
{
    CEffectNode node(200);
    node.AppendChild(new CEffectLeaf(Invert(1.0).Get(), nullptr, 255));
    Kernel::CPtr<Cmd::CComposite> composite(new Cmd::CComposite);
    CNodeGraphBuilder builder(composite.Get());
    // Stands in for a source: it leaves an output in the builder for the node to work on. It is
    // the first duplicate in the expected list; the second is the node's own split.
    builder.EmitSource(new Cmd::CDuplicateCmd(1));
    node.Emit(builder);
    builder.Finish();
    const std::vector<std::string> expected { "CDuplicateCmd", "CDuplicateCmd",
                                              "CVideoProcEffect", "CLinComb" };
    EXPECT_EQ(Commands(composite.Get()), expected);
    auto* mix = Find<Cmd::Video::CLinComb>(composite.Get());
    ASSERT_TRUE(mix);
    EXPECT_NEAR(mix->GetWeight(0), 200 / 255.0, 1e-12);
    EXPECT_NEAR(mix->GetWeight(1), 55 / 255.0, 1e-12);
    auto* effect = Find<Cmd::Video::CVideoProcEffect>(composite.Get());
    // The inputs must match the order of the weights: the effect feeds input 0 with weight
    // 200/255, and the untouched branch feeds input 1 directly from a duplicate.
    EXPECT_EQ(effect->GetOutput(0)->GetPeer(), mix->GetInput(0));
    ASSERT_TRUE(mix->GetInput(1)->GetPeer());
    EXPECT_TRUE(dynamic_cast<Cmd::CDuplicateCmd*>(mix->GetInput(1)->GetPeer()->GetOwner()));
}

TEST(GraphSimplify, EqualSourcesAreReadOnceAndUnusedCommandsGo)
{
    const CVideoStreamInfo info = Sized(720, 576, 4);
    CLinCombNode node;
    node.Append(Source(Formats({ info }), info), 0.5);
    node.Append(Source(Formats({ info }), info), 0.5);
    Kernel::CPtr<Cmd::CComposite> composite = Emit(node);
    // Run returns true when it changed the graph. The two equal reads become one, and a duplicate
    // has to be put in so that both inputs of the combination are still fed.
    EXPECT_TRUE(Cmd::Video::Simplify::CSimplifyDup().Run(composite.Get()));
    std::vector<std::string> names = Commands(composite.Get());
    EXPECT_EQ(std::count(names.begin(), names.end(), "CFileSource"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CDuplicateCmd"), 1);

    // A chain nobody reads: all of it goes, over as many sweeps as it needs.
    auto* first = new Cmd::Video::CTransformCmd(Q2DLtPlanar(), 1);
    auto* second = new Cmd::Video::CTransformCmd(Q2DLtPlanar(), 1);
    composite->AddCommand(first);
    composite->AddCommand(second);
    // Nothing reads the output of the second transform, so it goes first. That leaves the first
    // without a reader, and it can go only in a later sweep.
    first->GetOutput(0)->Connect(second->GetInput(0));
    const int before = composite->GetCommandCount();
    EXPECT_TRUE(Cmd::CSimplifyDisjointed().Run(composite.Get()));
    EXPECT_EQ(composite->GetCommandCount(), before - 2);
    // A second run finds nothing to remove, so the first one went all the way and the commands
    // still in use stayed.
    EXPECT_FALSE(Cmd::CSimplifyDisjointed().Run(composite.Get()));
}

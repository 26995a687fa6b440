/*
 * Makes one output frame in two stages: Prepare turns the records into a node tree, and Build
 * emits that tree as a composite of commands. Build does nothing until Prepare has left a tree, so
 * the two must run in that order, and Poll then reports how far the composite has come. Prepare
 * also stores the device rectangle and transform: Build needs the first for the output's
 * configuration, Poll the second to map the finished frame back. The tree belongs to this object
 * and outlives Build, so it can still be dumped afterwards.
 */
#include "pipeline/VideoPipeline.h"

#include "pipeline/SimplifyDisjointed.h"
#include "pipeline/SimplifyDup.h"

#include "Cmd/Video/VideoCmd.h"
#include "Cmd/Video/VideoConfig.h"
#include "Cmd/Video/VideoData.h"
#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

#include "records/Rec/RecList.h"
#include "render/VideoRenderContext.h"
#include "render/VideoRenderTree.h"
#include "render/nodes/FieldTransforms.h"
#include "render/nodes/FormatNode.h"
#include "render/nodes/NodeGraphBuilder.h"
#include "render/nodes/TransformNode.h"
#include "render/nodes/WeaveNode.h"

#include "engine/state/EngineServices.h"
#include "engine/frames/VideoFrame.h"

#include <Q2DLtScale.h>

namespace QuarnAV {

CVideoPipeline::~CVideoPipeline()
{
    // Finish runs here because, once this destructor is done, virtual calls no longer reach this
    // class's overrides.
    Finish();
    delete m_tree;
}

// Builds the tree from the bottom up: rendered passes, an optional weave, the transform, then the
// formats on top. It can be called again, as the former tree is replaced at the end.
void CVideoPipeline::Prepare(const CTPos& k, const Rec::CRecList* records, const CTimeXForm& frameToTicks,
                             const CVideoStreamInfo& output, const CVideoRenderOptions& options,
                             const CVideoQuality& quality, unsigned flags, const Q2DLtBase& deviceTransform,
                             const CRect& deviceRect)
{
    m_deviceRect = deviceRect;
    m_deviceTransform = Q2DLtGeneral(deviceTransform);
    const CTRange range(k, k + CTDur(1), true, false);

    double sx = 1, sy = 1;
    GetScaleFactors(Q2DLtPlanar(deviceTransform), sx, sy);
    // True when the output is at most half height: resolution 96 with a vertical scale of 0.5
    // gives exactly 0.5 and counts as small. Field rendering then makes one field instead of two.
    const bool small = (options.resolution / 96) * sy <= 0.5;
    const LONG selector = small ? 2 : options.fieldPass;

    CVideoRenderContext context(GetEngine());
    context.SetTimelineToOutput(frameToTicks.GetInverse());
    context.SetOutputToTimeline(frameToTicks);
    context.SetOutputTransform(m_deviceTransform);
    context.SetSpatialCap(quality.spatial);
    context.SetTemporalCap(quality.temporal);
    context.SetCompositorSetting(quality.compositor);
    context.SetFieldRendering(quality.fieldRendering != FALSE);
    context.SetDeInterlaceCap(quality.deinterlace);
    context.SetScanlineInterpolation(quality.scanline);
    context.SetResolution(options.resolution / 96);
    context.SetSmall(small);

    // The settings above are made once and hold for each pass; only the field setup changes.
    // Without replay, or with null records, the context is still opened and closed, so a result is
    // taken from an empty pass.
    const auto pass = [&](const FieldSetup& setup, bool replay) {
        context.BeginRender(range, deviceRect, setup, output);
        if (replay && records)
            records->Play(static_cast<CVideoRenderUser*>(context.GetVideoTree()));
        context.EndRender();
        return context.TakeResult();
    };

    Q2DLtPlanar g;
    CVideoNode* tree = nullptr;
    const LONG t = output.GetInterlacingType();
    if (quality.fieldRendering && t != 0) {
        // a is the field made first and b the second: type 1 gives 0 then 1, type 2 gives 1 then
        // 0. A pass whose field equals selector is not replayed. With type 1 and fieldPass 0 at
        // full size, the first pass stays empty and the second plays the records.
        const LONG a = t == 1 ? 0 : t == 2 ? 1 : 2;
        const LONG b = t == 1 ? 1 : t == 2 ? 0 : 2;
        CVideoNode* first = pass(FieldSetup { 0, a, 0, 0 }, selector != a);
        if (!small) {
            CVideoNode* second = pass(FieldSetup { 0, b, 1, 0 }, selector != b);
            auto* weave = new CWeaveNode(t);
            weave->AppendChild(first);
            weave->AppendChild(second);
            tree = weave;
        } else {
            tree = first;
            // A lone field has half the frame's lines, so its height is doubled. This scale goes
            // into g ahead of the device transform, which expects a full-height frame.
            g += Q2DLtScale(1, 2);
        }
    } else {
        tree = pass(FieldSetup { 1, 2, 2, 0 }, true);
    }
    g += deviceTransform;
    tree = ReplaceNode(tree, new CTransformNode(g, quality.spatial));

    // The flags are independent and their formats add up; Single and Plain together add format 1
    // twice.
    auto* format = new CFormatNode;
    if (flags & VideoOutput_Single)
        format->AddFormat(1);
    if (flags & VideoOutput_Own)
        format->AddFormat(output.GetDIBFormat().GetPixelFormat());
    if (flags & VideoOutput_Plain) {
        format->AddFormat(4);
        format->AddFormat(2);
        format->AddFormat(1);
    }
    if (flags & VideoOutput_Alpha)
        format->AddFormat(3);
    if (flags & VideoOutput_Extra)
        format->AddFormat(8);
    // Both flags together pass -1 instead of a definite origin. With neither, SetOrigin is not
    // called and the node keeps its initial setting.
    const bool top = flags & VideoOutput_TopDown, bottom = flags & VideoOutput_BottomUp;
    if (top && bottom)
        format->SetOrigin(-1);
    else if (top)
        format->SetOrigin(1);
    else if (bottom)
        format->SetOrigin(0);
    delete m_tree;
    m_tree = ReplaceNode(tree, format);
}

// Simplifies twice when asked: the node tree before it is emitted, then the graph made from it.
// The dump comes between the two, so it shows the graph before its own simplification.
void CVideoPipeline::Build(bool optimise, bool dump)
{
    if (!m_tree)
        return;
    if (optimise)
        m_tree->Simplify(false);
    auto* composite = new Cmd::CComposite;
    SetComposite(composite);
    {
        CNodeGraphBuilder builder(composite);
        m_tree->Emit(builder);
        builder.Finish();
    }
    if (dump)
        DumpGraph(_T("Pre graph opt"));
    if (optimise) {
        Cmd::Video::Simplify::CSimplifyDup().Run(composite);
        Cmd::CSimplifyDisjointed().Run(composite);
    }
    composite->SetCache(m_cache);
    if (Cmd::CPin* out = composite->GetOutput(0)) {
        const Cmd::Video::CVideoConfig config(m_deviceRect, 1);
        out->SetConfig(&config);
    }
    // The allocator is handed out after the simplifiers have run, so it reaches the commands that
    // are left in the graph.
    SetAllocator();
    SetMine();
}

// At readiness 2, the frame's logical rectangle is taken back through the inverse device transform
// and stored as its high-resolution rectangle. If the device transform halves both sides, 320 by
// 240 becomes 640 by 480. Release gives back the reference that GetOutputFrame added.
int CVideoPipeline::Poll()
{
    const int readiness = CPipeline::Poll();
    if (readiness == 2) {
        if (CVideoFrame* frame = GetOutputFrame()) {
            CRect high = frame->GetLogicalRect();
            m_deviceTransform.GetInverse().ApplyTo(high);
            frame->SetHighResRect(high);
            frame->Release();
        }
    }
    return readiness;
}

// A missing composite, pin or frame, or data that is not video data, ends as null through the same
// chain of checks.
CVideoFrame* CVideoPipeline::GetOutputFrame() const
{
    Cmd::CComposite* composite = GetComposite();
    Cmd::CPin* out = composite ? composite->GetOutput(0) : nullptr;
    auto* data = out ? dynamic_cast<Cmd::Video::CVideoData*>(out->GetData()) : nullptr;
    CVideoFrame* frame = data ? data->GetFrame() : nullptr;
    if (frame)
        frame->AddRef();
    return frame;
}

void CVideoPipeline::SetAllocator()
{
    Cmd::CComposite* composite = GetComposite();
    if (!composite || !GetEngine())
        return;
    // The cast skips commands that are not video commands.
    for (Cmd::CAllIterator it(composite); !it.IsDone(); it.Next())
        if (auto* command = dynamic_cast<Cmd::Video::CVideoCmd*>(it.Current()))
            command->SetAllocator(GetEngine()->GetBitmapAllocator());
}

// After an optimising Build this shows the simplified tree; before the first Prepare the text is
// empty.
CString CVideoPipeline::DumpTree() const
{
    CString text;
    if (m_tree)
        m_tree->Dump(text);
    return text;
}

} // namespace QuarnAV

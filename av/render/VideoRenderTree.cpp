/*
 * Turns replayed timeline calls into a tree of blend nodes for one sample time. Push calls
 * evaluate their envelopes at once and stack the values; a visible clip then reads the stack tops
 * to build its layer, which is committed on top of the layers so far. The root node is made with
 * the first layer, and its first child is the stack built up to now. For a nested tree that root
 * is a layer made by the parent from the parent's own stacks, so those attributes must still be
 * pushed when the child's first layer arrives. EndComposite hands it to the parent.
 */
#include "render/VideoRenderTree.h"

#include "render/VideoRenderContext.h"
#include "render/effects/EffectGroup.h"
#include "render/effects/EffectNode.h"
#include "render/nodes/LinCombNode.h"
#include "render/nodes/NullNode.h"
#include "render/nodes/ProcSourceNode.h"

#include "records/EvaluateFunction.h"
#include "records/MotionParams.h"
#include "records/ParamsEnvelope.h"

#include "effects/SourceParams.h"
#include "engine/time/Rounding.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV {

namespace {

BYTE LevelOf(double opacity)
{
    return CBlendNode::LevelOf(opacity);
}

LONGLONG RoundFractionHalfUp(const CDouble128& value)
{
    // Rounds the fraction alone and adds it to the integer part, which stays untouched by the
    // rounding.
    return value.GetInteger() + RoundTiesUp(value.GetFraction());
}

} // namespace

CVideoRenderTree::CVideoRenderTree(CVideoRenderContext* context, const CTRange& frameRange, const CRect& bounds)
    : CRenderTree(context, frameRange), m_videoContext(context), m_bounds(bounds)
{
    // This is the class's own stack of layer transforms; the base class has a private member of
    // the same name for time transforms. Each stack filled here gets a neutral bottom entry, so
    // its top can be read without a test. The compositor list is left empty and its readers must
    // allow for that.
    m_transforms.emplace_back();
    CropEntry crop;
    crop.first = new CCropParams;
    crop.second = new CCropParams;
    crop.first->SetSizeMode(SizeMode_Auto);
    crop.second->SetSizeMode(SizeMode_Auto);
    m_crops.push_back(crop);
    m_opacities.push_back(1.0);
    m_blendModes.push_back(1);
    m_samplingRates.push_back(-1.0);
    m_temporal.push_back(2);
    m_spatial.push_back(4);
    m_deinterlace.push_back(1);
    m_baseScales.emplace_back(1.0, 1.0);
    m_effects.push_back(nullptr);
}

CVideoRenderTree::~CVideoRenderTree()
{
    // TakeCompositeRoot and EndComposite clear m_root when they give the nodes away, so this frees
    // just a composition that nobody took.
    delete m_root;
    for (CEffectGroup* group : m_groups)
        delete group;
}

void CVideoRenderTree::Initialise()
{
    CRenderTree::Initialise();
    // Of the video attributes only the base scale is inherited. Opacity and the others start
    // neutral because the parent's values go onto the composite's layer as a whole: under a parent
    // opacity of 0.5 the child's clips still start at 1.0, and are not faded twice.
    if (CVideoRenderTree* parent = GetVideoParent())
        m_baseScales.back() = parent->GetTopBaseScale();
}

CVideoRenderTree* CVideoRenderTree::GetVideoParent() const
{
    return dynamic_cast<CVideoRenderTree*>(GetParent());
}

// Times

CDouble128 CVideoRenderTree::GetSampleTime() const
{
    CDouble128 centre;
    GetFrameRange().Centre(centre);
    const FieldSetup& setup = m_videoContext->GetFieldSetup();
    // A field is sampled a quarter unit off the centre: with a centre of 10.5, half 0 gives 10.25
    // and half 1 gives 10.75. Whole frames and other values of half stay at 10.5.
    if (setup.wholeFrame == 0) {
        if (setup.half == 0)
            centre -= CDouble128(0.25);
        else if (setup.half == 1)
            centre += CDouble128(0.25);
    }
    return centre;
}

CTPos CVideoRenderTree::GetLocalTime() const
{
    // Goes through this tree's own inverse map, so the answer changes with each time transform
    // pushed; envelopes are evaluated at this time.
    CDouble128 t = GetSampleTime();
    GetOutputToLocal().ApplyTo(t);
    return CTPos(t.Round(Round_Mode(1)));
}

CTPos CVideoRenderTree::GetTimelineTime() const
{
    // Uses the context's map, which does not depend on the tree's stacks. Clip ranges are kept in
    // timeline time, so visibility has to be tested with this value and not with the local time.
    CDouble128 t = GetSampleTime();
    m_videoContext->GetOutputToTimeline().ApplyTo(t);
    return CTPos(RoundFractionHalfUp(t));
}

LONG CVideoRenderTree::GetEffectiveSpatialResampling() const
{
    return std::min(m_videoContext->GetSpatialCap(), m_spatial.back());
}

// Layers

CBlendNode* CVideoRenderTree::MakeLayerNode()
{
    XFBLENDSTRUCT x;
    CBlendNode* layer = nullptr;
    const CDIBFormat& format = m_videoContext->GetOutput().GetDIBFormat();
    // The newest compositor is at the front. Entries without params are placeholders and are
    // passed over, so an enclosing compositor can still apply; the first one with params ends the
    // search.
    for (const CompositorEntry& entry : m_compositors) {
        if (!entry.params)
            continue;
        if (entry.params->IsTransformAndBlend(x)) {
            layer = new CBlendNode(LevelOf(x.m_opacity), x.m_blendMode);
            layer->SetCompositor(true);
            // The compositor also moves the background, so everything composed so far is put under
            // a node of its own. That node gets an empty first child as its background and the old
            // stack as its content, then takes the stack's place under the root, where CommitLayer
            // finds it.
            if (!x.m_bgTransform.IsIdentity()) {
                auto* moved = new CBlendNode(255, 1);
                moved->SetBaseFormat(format);
                moved->SetLayerTransform(x.m_bgTransform);
                moved->SetResample(GetEffectiveSpatialResampling());
                EnsureRoot();
                CVideoNode* below = m_root->GetFirstChild();
                moved->AppendChild(new CNullNode);
                moved->AppendChild(below);
                m_root->AppendChild(moved);
            }
        } else {
            layer = new CBlendNode(entry, m_videoContext->GetCompositorSetting());
        }
        break;
    }
    if (!layer)
        layer = new CBlendNode(LevelOf(m_opacities.back()), m_blendModes.back());
    layer->SetBaseFormat(format);
    // The front entry is the top of the effect stack, and null there means no effects. A tree that
    // would change nothing is deleted here, and the layer is then given null.
    if (CEffectGroup* group = m_effects.front()) {
        CEffectNode* tree = group->BuildEffectTree();
        if (tree && tree->IsNoOp()) {
            delete tree;
            tree = nullptr;
        }
        layer->SetEffects(tree);
    }
    Q2DLtPlanar transform = m_transforms.back();
    transform += x.m_srcTransform;
    layer->SetLayerTransform(transform);
    layer->SetResample(GetEffectiveSpatialResampling());
    return layer;
}

CBlendNode* CVideoRenderTree::MakeCompositeRoot()
{
    // The parent's MakeLayerNode reads the parent's stacks, so its opacity, blend mode,
    // compositor, effects and transform land on the composite as one layer. The outermost tree
    // gets a plain node at full level.
    if (CVideoRenderTree* parent = GetVideoParent())
        return parent->MakeLayerNode();
    auto* root = new CBlendNode(255, 1);
    root->SetBaseFormat(m_videoContext->GetOutput().GetDIBFormat());
    root->SetResample(GetEffectiveSpatialResampling());
    return root;
}

void CVideoRenderTree::EnsureRoot()
{
    if (m_root)
        return;
    // Made on first need: a composite in which nothing was visible has no root and adds no layer
    // to its parent. The null node serves as the background of the first layer.
    m_root = MakeCompositeRoot();
    m_root->AppendChild(new CNullNode);
}

void CVideoRenderTree::CommitLayer(CBlendNode* layer, bool fromClip)
{
    if (!layer)
        return;
    EnsureRoot();
    CVideoNode* below = m_root->GetFirstChild();
    if (!below)
        below = new CNullNode;
    // A clip without a compositor replaces whatever this tree has composed so far, whatever its
    // opacity. If clip B follows clip A, A is deleted and B lies over a null node; with a
    // compositor on B, A is kept as B's first child unless B hides its background. Nested
    // composites also keep what is below unless they hide it.
    if (layer->HidesBackground() || (fromClip && !layer->IsCompositor())) {
        delete below;
        below = new CNullNode;
    }
    // Goes in front of the content already appended, since the first child is the background.
    layer->PrependChild(below);
    m_root->AppendChild(layer);
}

CBlendNode* CVideoRenderTree::TakeCompositeRoot()
{
    CBlendNode* root = m_root;
    m_root = nullptr;
    return root;
}

void CVideoRenderTree::AddClip(CVideoNode* source)
{
    CBlendNode* layer = MakeLayerNode();
    const BYTE level = LevelOf(m_opacities.back());
    // A compositor layer is not built from the pushed opacity, so the clip is faded in a node of
    // its own before the compositor receives it. At level 255 that extra node would change nothing
    // and is left out.
    if (layer->IsCompositor() && level != 255) {
        auto* faded = new CBlendNode(level, 1);
        faded->SetBaseFormat(m_videoContext->GetOutput().GetDIBFormat());
        faded->SetResample(GetEffectiveSpatialResampling());
        faded->AppendChild(new CNullNode);
        faded->AppendChild(source);
        layer->AppendChild(faded);
    } else {
        layer->AppendChild(source);
    }
    CommitLayer(layer, true);
}

// Clips and composites

void CVideoRenderTree::Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop,
                               const CVideoStreamInfo* format)
{
    if (!IsVisible())
        return;
    CLinCombNode* source = MakeFileSourceNode(path, stream, start, end, loop, format);
    if (source)
        AddClip(source);
}

void CVideoRenderTree::ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>* envelope,
                                         Kernel::CRefCount*)
{
    // Visibility and progress are measured in timeline time against the clip range, while the
    // envelope is evaluated in local time.
    const CTPos timeline = GetTimelineTime();
    const CTRange& clip = GetTopClipRange();
    if (!clip.Contains(timeline) || !envelope)
        return;
    const double progress = clip.GetParam(timeline);
    CDouble128 sample = GetSampleTime();
    GetOutputToLocal().ApplyTo(sample);
    Kernel::CPtr<CSourceParams> params(envelope->Evaluate(CTPos(RoundFractionHalfUp(sample))));
    if (!params)
        return;
    double sx = m_baseScales.back().GetScaleX(), sy = m_baseScales.back().GetScaleY();
    params->DoScale(sx, sy);
    params->SetProgress(progress);
    const CDIBFormat& format = m_videoContext->GetOutput().GetDIBFormat();
    params->SetDIBFormat(format);
    AddClip(new CProcSourceNode(params.Get(), format));
}

CVideoRenderTree* CVideoRenderTree::BeginCompositeTree(const CRect* bounds)
{
    if (!IsVisible())
        return nullptr;
    auto* child = new CVideoRenderTree(m_videoContext, GetFrameRange(), bounds ? *bounds : m_bounds);
    // Must come before Initialise, which looks for the parent to take over its time stacks and
    // base scale.
    AppendChild(child);
    child->Initialise();
    return child;
}

CVideoRenderUser* CVideoRenderTree::BeginComposite(const CRect* bounds)
{
    return BeginCompositeTree(bounds);
}

void CVideoRenderTree::EndComposite()
{
    // Only a tree that BeginComposite made ends this way; the root ignores it.
    CVideoRenderTree* parent = GetVideoParent();
    if (!parent)
        return;
    if (m_root) {
        parent->CommitLayer(m_root, false);
        // The layer now belongs to the parent's composition; without this the destructor run by
        // the delete below would free it. The pointer BeginComposite answered is dead after this
        // call.
        m_root = nullptr;
    }
    Detach();
    delete this;
}

// Attributes

void CVideoRenderTree::PushLayerTransform(const Q2DLtPlanar& transform)
{
    // Stored as given, not combined with the entry beneath it, and layers read only the top.
    // Opacity differs: 0.5 pushed over 0.5 is kept as 0.25.
    m_transforms.push_back(transform);
}

void CVideoRenderTree::PopLayerTransform()
{
    Pop(m_transforms);
}

void CVideoRenderTree::PushMotion(const CMotionParams* motion)
{
    // Something is pushed even without a motion, so the matching pop does not remove an outer
    // transform. Params of another type reach here as null from PushMotionEnvelope.
    Q2DLtPlanar transform;
    if (motion)
        motion->GetComposed(transform, m_videoContext->GetOutput().GetDIBFormat());
    PushLayerTransform(transform);
}

void CVideoRenderTree::PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope)
{
    Kernel::CPtr<CParams> motion(envelope ? envelope->Evaluate(GetLocalTime()) : nullptr);
    PushMotion(dynamic_cast<const CMotionParams*>(motion.Get()));
}

void CVideoRenderTree::PushOpacityEnvelope(const CEnvelope<double>* envelope)
{
    // Without an envelope the factor 1.0 keeps the enclosing opacity, and the entry still balances
    // its pop.
    PushOpacity(envelope ? envelope->Evaluate(GetLocalTime()) : 1.0);
}

void CVideoRenderTree::PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>* envelope,
                                      const CTRange* range, KeyInterpolation interpolation, bool reverse,
                                      Kernel::CRefCount* attached)
{
    if (!envelope) {
        // An empty entry, here and for a time outside the range, gives PopCompositor something of
        // its own to remove.
        m_compositors.emplace_front();
        return;
    }
    const CTPos t = GetLocalTime();
    // Stays at -1 when no range is given. With one, reversal happens before the interpolation
    // curve: a position of 0.25 enters EvaluateFunction as 0.75.
    double progress = -1.0;
    if (range) {
        if (!range->Contains(t)) {
            m_compositors.emplace_front();
            return;
        }
        const double x = range->GetParam(t);
        progress = EvaluateFunction(interpolation, reverse ? 1.0 - x : x);
    }
    Kernel::CPtr<CCompositorParams> params(envelope->Evaluate(t));
    if (params) {
        double sx = m_baseScales.back().GetScaleX(), sy = m_baseScales.back().GetScaleY();
        params->DoScale(sx, sy);
        params->SetProgress(progress);
        params->SetDIBFormat(m_videoContext->GetOutput().GetDIBFormat());
    }
    CompositorEntry entry;
    entry.progress = progress;
    entry.operation = attached;
    entry.params = params;
    m_compositors.push_front(entry);
}

void CVideoRenderTree::PopCompositor()
{
    if (!m_compositors.empty())
        m_compositors.pop_front();
}

void CVideoRenderTree::PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* envelope)
{
    CropEntry entry;
    // A factor below 0 shows nothing, which is what a missing envelope leaves in place.
    entry.factor = -1.0;
    if (envelope) {
        Kernel::CPtr<CParams> first, second;
        double factor = envelope->FindSegment(GetLocalTime(), first, second);
        // With no segment at this time the default value becomes the first set, and factor 0
        // selects it alone.
        if (!first && !second) {
            first = envelope->GetDefaultValue();
            factor = 0.0;
        }
        // The entry keeps copies: a size mode pushed later changes them, never the
        // envelope's keys, which other threads may be reading.
        const auto copy = [](const Kernel::CPtr<CParams>& set) -> CCropParams* {
            const auto* crop = dynamic_cast<const CCropParams*>(set.Get());
            return crop ? crop->Clone() : nullptr;
        };
        entry.factor = factor;
        entry.first = copy(first);
        entry.second = copy(second);
    }
    m_crops.push_back(entry);
}

void CVideoRenderTree::PushSizeMode(SizeMode mode)
{
    CropEntry entry = m_crops.back();
    if (entry.first)
        entry.first->SetSizeMode(mode);
    if (entry.second)
        entry.second->SetSizeMode(mode);
    m_crops.push_back(entry);
}

void CVideoRenderTree::PushParamsBaseFormat(const CDIBFormat& base)
{
    const CDIBFormat& out = m_videoContext->GetOutput().GetDIBFormat();
    const double sx = (out.GetWidth() * out.GetPixelAspectRatio()) / (base.GetWidth() * base.GetPixelAspectRatio());
    const double sy = double(out.GetHeight()) / base.GetHeight();
    // One uniform scale is used for both axes, the ratio nearer to 1, with a tie going to the
    // height. From 768x576 to 1920x1080, both with pixel aspect 1, sx is 2.5 and sy is 1.875, so s
    // is 1.875. It relates directly to the output and is not multiplied with the enclosing entry.
    const double s = std::fabs(sx - 1) < std::fabs(sy - 1) ? sx : sy;
    m_baseScales.emplace_back(s, s);
}

// Effects

CVideoEffectUser* CVideoRenderTree::CreateEffectsComposite()
{
    // The group takes the base scale and local time in force now, so later pushes do not alter it.
    auto* group = new CEffectGroup(m_videoContext->GetOutput().GetDIBFormat(), m_baseScales.back().GetScaleX(),
                                   m_baseScales.back().GetScaleY());
    group->SetTime(GetLocalTime());
    m_groups.push_back(group);
    return group;
}

void CVideoRenderTree::ReleaseEffectsComposite(CVideoEffectUser* effects)
{
    // Groups stay until the tree goes; a release only means the list is done with it.
    (void)effects;
}

void CVideoRenderTree::PushEffects(CVideoEffectUser* effects)
{
    // The argument is only compared with this tree's own groups and never dereferenced. An unknown
    // one pushes null, which means no effects yet still balances the pop.
    CEffectGroup* group = nullptr;
    for (CEffectGroup* own : m_groups)
        if (static_cast<CVideoEffectUser*>(own) == effects)
            group = own;
    m_effects.push_front(group);
}

void CVideoRenderTree::PopEffects()
{
    // MakeLayerNode reads the front without testing for an empty list, so one entry has to remain.
    if (m_effects.size() > 1)
        m_effects.pop_front();
}

} // namespace QuarnAV

/*
 * Puts a layer over a background: the layer's picture passes through effects, up to two transforms
 * and an optional field removal, then meets the background in a blend command. Before Emit, other
 * methods move opacity, transforms, effects and field removal between a node, its children and its
 * parent, so that fewer commands are needed. When m_params is set, the node works by progress,
 * otherwise by mode and opacity, and nearly every decision here starts from that difference.
 */
#include "render/nodes/BlendNode.h"

#include "render/effects/EffectNode.h"
#include "render/nodes/FieldTransforms.h"
#include "render/nodes/NodeGraphBuilder.h"
#include "render/nodes/NullNode.h"

#include "Cmd/Video/blend/AlphaBlend.h"
#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/procedural/ProcBlend.h"
#include "Cmd/Video/transform/TransformCmd.h"

#include "engine/time/Rounding.h"

#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtGeneral.h>

#include <cmath>

namespace QuarnAV {

namespace {

bool PerPixelMode(LONG mode)
{
    return mode >= 5 && mode <= 19;
}

Q2DLtPlanar AffinePart(const Q2DLtPlanar& t)
{
    // Setting the corner to 1 is right for a normalised matrix, which is why Emit calls Normalize
    // first.
    Q2DMatrix3x3 m = t.Matrix();
    m(2, 0) = 0;
    m(2, 1) = 0;
    m(2, 2) = 1;
    return Q2DLtPlanar(m);
}

} // namespace

BYTE CBlendNode::LevelOf(double opacity)
{
    // Clamped before the cast, as 256 would wrap to 0: 0.5 gives 128 and 1.2 gives 255.
    const LONGLONG level = RoundTiesUp(255.0 * opacity);
    return BYTE(level < 0 ? 0 : level > 255 ? 255 : level);
}

CBlendNode::CBlendNode(BYTE opacity, LONG mode) : m_mode(mode), m_opacity(opacity) {}

// Parameters that amount to a plain mode are reduced to that mode, with the progress as opacity,
// and m_params stays null so that the other methods take the simple path.
CBlendNode::CBlendNode(const CompositorEntry& entry, LONG option)
    : m_mode(1), m_opacity(255), m_option(option), m_compositor(true)
{
    BlendMode mode = BlendMode_Normal;
    if (entry.params && entry.params->IsBlender(mode)) {
        m_mode = mode;
        m_opacity = LevelOf(entry.progress);
        return;
    }
    m_params = entry.params;
    m_operation = entry.operation;
    m_progress = entry.progress;
}

CBlendNode::~CBlendNode()
{
    delete m_effects;
}

// Takes ownership of the effects; setting the same pointer again does not delete it.
void CBlendNode::SetEffects(CEffectNode* effects)
{
    if (effects != m_effects)
        delete m_effects;
    m_effects = effects;
}

CEffectNode* CBlendNode::ReleaseEffects()
{
    CEffectNode* effects = m_effects;
    m_effects = nullptr;
    return effects;
}

// True when the background cannot show. This may rest on the background being absent or null, so
// the answer can change as the tree is pruned, whereas HidesBackground holds whatever the
// background is.
bool CBlendNode::IsSourceOnly() const
{
    if (m_params)
        return m_progress >= 1.0;
    if (m_mode == 0 || (m_mode == 2 && m_opacity == 255))
        return true;
    CVideoNode* background = GetBackground();
    return (m_mode == 1 || PerPixelMode(m_mode)) && m_opacity == 255 && (!background || background->IsNull());
}

bool CBlendNode::IsBackgroundOnly() const
{
    if (m_params)
        return m_progress <= 0.0;
    if (m_opacity == 0)
        return true;
    CVideoNode* layer = GetLayer();
    return (!layer || layer->IsNull()) && (m_mode == 1 || PerPixelMode(m_mode));
}

bool CBlendNode::HidesBackground() const
{
    if (m_params)
        return m_progress >= 1.0;
    return m_mode == 0 || (m_mode == 2 && m_opacity == 255);
}

bool CBlendNode::HasContent() const
{
    CVideoNode* background = GetBackground();
    if (background && background->HasContent())
        return true;
    CVideoNode* layer = GetLayer();
    if (layer && layer->HasContent() && m_lt1.HasInverse() && m_lt2.HasInverse() && (m_params || m_opacity > 0))
        return true;
    return m_effects && m_effects->IsDrawing();
}

void CBlendNode::Emit(CNodeGraphBuilder& builder)
{
    const bool killAfter = m_killPosition == 1 && m_killField != 2;
    // Without a field removal e is the whole path, m_lt1 and then m_lt2. With one, m_lt1 is
    // applied before the removal and e is just m_lt2.
    Q2DLtPlanar e = m_lt2;
    if (!killAfter) {
        e = m_lt1;
        e += m_lt2;
    }
    // From here on a followed by b equals e: a becomes a filter of its own, and b is offered to
    // the blend command.
    Q2DLtPlanar b = e, a;
    LONG r = m_resample;
    const bool sourceOnly = IsSourceOnly();
    if (sourceOnly) {
        a = e;
        b = Q2DLtPlanar();
    } else if (PerPixelMode(m_mode) || !Kernel::IsSSEAvailable()) {
        if (m_resample <= 1) {
            e.Normalize();
            b = AffinePart(e);
            // Undoing the affine part leaves the perspective in a. For an affine e this comes out
            // as identity, and no filter is needed.
            a = e;
            a += b.GetInverse();
        } else {
            a = e;
            b = Q2DLtPlanar();
        }
        r = 1;
    } else if (m_resample > 2) {
        a = e;
        b = Q2DLtPlanar();
        r = 1;
    }

    Cmd::CCmd* blend = nullptr;
    if (!sourceOnly) {
        if (m_params) {
            auto* proc = new Cmd::Video::CVideoProcBlend;
            proc->SetBaseFormat(m_baseFormat);
            proc->SetOperation(dynamic_cast<CCompositorOp*>(m_operation.Get()));
            proc->SetParams(m_params.Get());
            proc->SetOption(m_option);
            proc->SetProgress(m_progress);
            // If the command takes b over, it is cleared; otherwise it is joined to a further down
            // and done as a filter.
            if (proc->SetSrcTransform(b, m_resample))
                b = Q2DLtPlanar();
            blend = proc;
        } else {
            auto* alpha = new Cmd::Video::CAlphaBlend;
            alpha->SetOpacity(m_opacity);
            alpha->SetMode(m_mode);
            alpha->SetTransform(b);
            alpha->SetResample(r);
            b = Q2DLtPlanar();
            blend = alpha;
        }
        builder.EmitSource(blend);
        // Input 0 is the background, with a null node when there is none. Input 1 stays open until
        // the layer and its filters have been emitted.
        builder.BeginInput(0);
        if (CVideoNode* background = GetBackground())
            background->Emit(builder);
        else
            CNullNode().Emit(builder);
        builder.EndInput();
        builder.BeginInput(1);
    }
    a += b;
    if (CVideoNode* layer = GetLayer())
        layer->Emit(builder);
    if (m_effects)
        m_effects->Emit(builder);
    if (killAfter) {
        if (!m_lt1.IsIdentity())
            builder.EmitFilter(new Cmd::Video::CTransformCmd(m_lt1, m_resample));
        builder.EmitFilter(new Cmd::Video::CFieldKill(m_killField));
    }
    if (!a.IsIdentity())
        builder.EmitFilter(new Cmd::Video::CTransformCmd(a, m_resample));
    if (blend)
        builder.EndInput();
}

bool CBlendNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* blend = dynamic_cast<const CBlendNode*>(&other);
    if (!blend || blend->m_opacity != m_opacity || blend->m_killPosition != m_killPosition ||
        blend->m_killField != m_killField || !(blend->m_lt1 == m_lt1) || !(blend->m_lt2 == m_lt2))
        return false;
    // The conversion is tried on copies, so that a refusal here or further down leaves this node
    // as it was.
    Q2DLtPlanar lt1 = m_lt1, lt2 = m_lt2;
    if (!FieldToFrameTransform(lt1) || !FieldToFrameTransform(lt2))
        return false;
    if (!m_params != !blend->m_params)
        return false;
    if (!m_params) {
        if (m_mode != blend->m_mode)
            return false;
    } else if (std::fabs(m_progress - blend->m_progress) > 1e-6 || m_params->UsesVerticalCoherence() ||
               blend->m_params->UsesVerticalCoherence() || *m_params != *blend->m_params) {
        return false;
    }
    if (!m_effects != !blend->m_effects || (m_effects && !m_effects->IsEqual(*blend->m_effects)))
        return false;
    m_lt1 = lt1;
    m_lt2 = lt2;
    return true;
}

CString CBlendNode::Describe() const
{
    CString text;
    text.Format(_T("Blend: FX=%d, Killpos=%s, vkill=%d, opacity=%u"), m_effects ? 1 : 0,
                m_killPosition == 1 ? _T("PostFX") : _T("None"), int(m_killField), unsigned(m_opacity));
    return text + _T(", m_lt1=") + DescribeTransform(m_lt1) + _T(", m_lt2=") + DescribeTransform(m_lt2);
}

void CBlendNode::FoldOpacity()
{
    CVideoNode::FoldOpacity();
    if (m_params || m_mode != 1 || m_effects)
        return;
    // Effects run between the layer and the blend, so with effects present the layer's opacity
    // must stay below them. Otherwise the two multiply: 128 and 128 make 64.
    if (CVideoNode* layer = GetLayer()) {
        const int b = int(m_opacity) * int(layer->TakeOpacity());
        m_opacity = BYTE(((b >> 8) + b + 128) >> 8);
    }
}

BYTE CBlendNode::TakeOpacity()
{
    CVideoNode* background = GetBackground();
    // A result of 255 means nothing was taken. Over a real background the opacity controls the
    // mix, and moving it up would fade the background too.
    if (m_params || m_mode != 1 || (background && !background->IsNull()))
        return 255;
    const BYTE opacity = m_opacity;
    m_opacity = 255;
    return opacity;
}

void CBlendNode::PruneEmpty()
{
    CVideoNode* background = GetBackground();
    CVideoNode* layer = GetLayer();
    if (background)
        background->PruneEmpty();
    if (layer)
        layer->PruneEmpty();
    const auto replace = [](CVideoNode* node) {
        if (node && !node->IsNull()) {
            // The null node goes in first so that it takes the old node's place among the
            // children.
            node->InsertBefore(new CNullNode);
            delete node;
        }
    };
    if (background && (!background->HasContent() || IsSourceOnly()))
        replace(background);
    layer = GetLayer();
    if (layer && (!layer->HasContent() || IsBackgroundOnly()))
        replace(layer);
}

// Null means the node is still needed. Effects, field removal and transforms act on the layer
// alone, so they count in the first case and not when just the background shows.
CVideoNode* CBlendNode::GetPassThroughChild()
{
    if (IsSourceOnly() && !m_effects && m_killPosition == 0 && m_lt1.IsIdentity() && m_lt2.IsIdentity())
        return GetLayer();
    if (IsBackgroundOnly())
        return GetBackground();
    return nullptr;
}

bool CBlendNode::AbsorbKill(LONG field)
{
    if (m_params && m_params->UsesVerticalCoherence())
        return false;
    m_lt2.Normalize();
    // With resampling 2 or 3 the field removal is accepted if m_lt2 keeps rows where they are,
    // with vertical scale 1 and no vertical shift. This is settled before the background is
    // touched.
    if (m_resample == 2 || m_resample == 3) {
        const Q2DMatrix3x3& m = m_lt2.Matrix();
        if (!m_lt2.IsScaleOrTranslate() || std::fabs(m(1, 1) - 1) > 1e-6 || std::fabs(m(1, 2)) > 1e-6)
            return false;
    }
    if (CVideoNode* background = GetBackground())
        PushKill(background, field);
    m_killField = field;
    SplitFieldTransform(m_lt2, m_killField, m_lt1);
    m_killPosition = 1;
    // With no transform left before the removal and effects that can run on fields, it moves on
    // into the layer; the value 2 then tells Emit that none remains here.
    if (m_lt1.IsIdentity() && EffectsAllowFields(m_effects)) {
        if (CVideoNode* layer = GetLayer())
            PushKill(layer, m_killField);
        m_killPosition = 0;
        m_killField = 2;
    }
    return true;
}

// False means the caller must still apply what is in t: the whole transform after a refusal, or
// the rest that the parameters did not let through. The part taken goes to background and layer
// alike.
bool CBlendNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    Q2DLtPlanar copy = t;
    bool residual = false;
    if (m_params) {
        Q2DLtPlanar rest;
        if (!SplitTransformThroughParams(copy, m_params.Get(), rest))
            return false;
        if (!rest.IsIdentity()) {
            t = rest;
            residual = true;
        }
    }
    if (CVideoNode* background = GetBackground())
        PushTransform(background, copy, resample, preferBetter);
    m_lt2 += copy;
    m_resample = CombineResample(resample, m_resample, preferBetter);
    // With no field removal between them, or when SnapToFieldParity accepts m_lt2, both transforms
    // join in m_lt1, from where a part may pass below the effects to the layer.
    if (m_killPosition == 0 || (m_killPosition == 1 && SnapToFieldParity(m_lt2, m_killField))) {
        m_lt1 += m_lt2;
        m_lt2.SetToIdentity();
    }
    Q2DLtPlanar p = m_lt1;
    if (SplitTransformThroughEffects(p, m_effects, m_lt1))
        if (CVideoNode* layer = GetLayer())
            PushTransform(layer, p, m_resample, preferBetter);
    return !residual;
}

bool CBlendNode::AbsorbEffects(CEffectNode* effects)
{
    if (!m_effects) {
        m_effects = effects;
        return true;
    }
    auto* both = new CEffectNode(255);
    // The effects handed in run before those already here, and the new node owns both.
    both->AppendChild(effects);
    both->AppendChild(m_effects);
    m_effects = both;
    return true;
}

void CBlendNode::HoistEffects()
{
    CVideoNode::HoistEffects();
    // On success the parent owns the effects, so the pointer is cleared without a delete. What
    // stays here is simplified, and dropped if nothing remains to do.
    if (IsSourceOnly() && m_effects && m_lt1.IsIdentity() && m_lt2.IsIdentity() && m_killPosition == 0 &&
        GetPrevSibling() && GetParent() && GetParent()->AbsorbEffects(m_effects))
        m_effects = nullptr;
    if (m_effects) {
        m_effects->Simplify();
        if (m_effects->IsNoOp())
            SetEffects(nullptr);
    }
}

void CBlendNode::PullUpTransforms()
{
    CVideoNode::PullUpTransforms();
    if (m_effects)
        return;
    CVideoNode* layer = GetLayer();
    Q2DLtPlanar t;
    LONG r = m_resample;
    if (!layer || !layer->TakeTransform(t, r) || t.IsIdentity())
        return;
    m_resample = m_resample < r ? m_resample : r;
    // The layer's transform comes first and m_lt1 after it, hence the detour through t. Effects
    // prevent this above, because they would then see the layer before its transform.
    t += m_lt1;
    m_lt1 = t;
    if (m_killPosition == 1 && m_killField != 2) {
        // Tries to carry the transform past the field removal, converted for that field and placed
        // ahead of m_lt2. If it cannot be converted, m_lt1 stays in front of the removal.
        Q2DLtPlanar c = m_lt1;
        if (FrameToFieldTransform(c, m_killField)) {
            c += m_lt2;
            m_lt2 = c;
            m_lt1.SetToIdentity();
        }
    }
}

} // namespace QuarnAV

/*
 * Collects effects while a record list is replayed, then turns them into a tree of effect nodes.
 * Each group keeps stacks of opacity and scale whose tops are read when an effect or a nested
 * group is added, so pushes must come before what they affect, and the time must be set before
 * envelopes are evaluated. BuildEffectTree then walks the placements and leaves out those that do
 * nothing.
 */
#include "render/effects/EffectPlacement.h"
#include "render/effects/EffectGroup.h"
#include "render/effects/EffectHolder.h"
#include "render/effects/EffectLeaf.h"

#include "records/Envelope.h"
#include "engine/time/Rounding.h"

#include <cmath>

namespace QuarnAV {

CEffectGroup* CEffectPlacement::GetGroup()
{
    return GetParent() ? GetParent()->GetGroup() : nullptr;
}

// Not clamped: 0.5 gives 128, while opacities above 1 can exceed 255.
int CEffectPlacement::Level(double opacity)
{
    return int(RoundTiesUp(255.0 * opacity));
}

CEffectNode* CEffectHolder::BuildEffectTree() const
{
    const int level = Level(GetOpacity());
    if (!m_params || m_params->IsIdentity() || level <= 0)
        return nullptr;
    return new CEffectLeaf(m_params.Get(), m_operation.Get(), level);
}

CEffectGroup::CEffectGroup(const CDIBFormat& baseFormat, double sx, double sy) : m_baseFormat(baseFormat)
{
    m_scales.emplace_back(sx, sy);
}

CEffectNode* CEffectGroup::BuildEffectTree() const
{
    const int level = Level(GetOpacity());
    if (level <= 0)
        return nullptr;
    CEffectNode* node = nullptr;
    for (CEffectPlacement* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        CEffectNode* tree = child->BuildEffectTree();
        if (!tree)
            continue;
        // Made with the first child that yields a tree, so a group of idle effects gives null and
        // not an empty node.
        if (!node)
            node = new CEffectNode(level);
        node->AppendChild(tree);
    }
    return node;
}

CVideoEffectUser* CEffectGroup::BeginComposite()
{
    auto* group = new CEffectGroup(m_baseFormat, m_scales.back().GetScaleX(), m_scales.back().GetScaleY());
    group->m_time = m_time;
    // The opacity in force goes onto the group as a whole. Its own stack starts again at 1.0, so
    // the opacity is not applied twice.
    group->SetOpacity(m_opacities.back());
    AppendChild(group);
    return group;
}

void CEffectGroup::PushOpacity(double opacity)
{
    m_opacities.push_back(opacity * m_opacities.back());
}

void CEffectGroup::PopOpacity()
{
    // The first entry stays, so that a damaged list still finds an opacity.
    if (m_opacities.size() > 1)
        m_opacities.pop_back();
}

void CEffectGroup::PushOpacityEnvelope(const CEnvelope<double>* envelope)
{
    PushOpacity(envelope ? envelope->Evaluate(m_time) : 1.0);
}

void CEffectGroup::PushParamsBaseFormat(const CDIBFormat& format)
{
    const double sx = (m_baseFormat.GetWidth() * m_baseFormat.GetPixelAspectRatio()) /
                      (format.GetWidth() * format.GetPixelAspectRatio());
    const double sy = double(m_baseFormat.GetHeight()) / format.GetHeight();
    // One factor serves both axes, the one nearer to 1: with equal pixel aspects, a 1920 x 1080
    // base and 960 x 720 parameters give 2 and 1.5, so 1.5 is used. It is measured against the
    // base format and does not multiply the scale below it on the stack.
    const double f = std::fabs(sx - 1) < std::fabs(sy - 1) ? sx : sy;
    m_scales.emplace_back(f, f);
}

void CEffectGroup::PopParamsBaseFormat()
{
    if (m_scales.size() > 1)
        m_scales.pop_back();
}

void CEffectGroup::AddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached)
{
    CEffectParams* params = envelope ? envelope->Evaluate(m_time) : nullptr;
    Kernel::CPtr<CEffectParams> held(params);
    if (held) {
        double sx = m_scales.back().GetScaleX(), sy = m_scales.back().GetScaleY();
        held->DoScale(sx, sy);
        held->SetDIBFormat(m_baseFormat);
    }
    // Added even without parameters; BuildEffectTree then skips it.
    auto* holder = new CEffectHolder(held.Get(), attached);
    holder->SetOpacity(m_opacities.back());
    AppendChild(holder);
}

} // namespace QuarnAV

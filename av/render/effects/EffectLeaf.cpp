/*
 * Carries one effect through the simplifying passes of its tree and finally turns it into a
 * command. Opacity and neighbouring effects are folded in by replacing the parameter set, and a
 * refusal leaves the leaf unchanged so that the caller can keep the effects apart. A leaf without
 * parameters does nothing and lets no transform pass.
 */
#include "render/effects/EffectLeaf.h"

#include "render/nodes/NodeGraphBuilder.h"

#include "Cmd/Video/procedural/ProcEffect.h"

#include <Q2DLtPlanar.h>

namespace QuarnAV {

CEffectLeaf::CEffectLeaf(CEffectParams* params, Kernel::CRefCount* operation, int opacity)
    : CEffectNode(opacity), m_params(params), m_operation(operation)
{
}

bool CEffectLeaf::IsNoOp() const
{
    return GetOpacity() == 0 || !m_params || m_params->IsIdentity();
}

bool CEffectLeaf::CanRunOnFields() const
{
    return !m_params || !m_params->UsesVerticalCoherence();
}

bool CEffectLeaf::IsDrawing() const
{
    return m_params && m_params->IsDrawing();
}

bool CEffectLeaf::IsEqual(const CEffectNode& other) const
{
    if (!other.IsLeaf() || other.GetOpacity() != GetOpacity())
        return false;
    const auto& leaf = static_cast<const CEffectLeaf&>(other);
    if (!m_params || !leaf.m_params)
        return !m_params && !leaf.m_params;
    return !(*m_params != *leaf.m_params);
}

void CEffectLeaf::Emit(CNodeGraphBuilder& builder)
{
    if (IsNoOp())
        return;
    auto* command = new Cmd::Video::CVideoProcEffect;
    command->SetParams(m_params.Get());
    builder.EmitFilter(command);
}

void CEffectLeaf::GetPassingTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out) const
{
    out.SetToIdentity();
    if (!m_params)
        return;
    // DoTransform adapts the set it is called on, so the question is put to a clone;
    // ApplyTransform later does it on the real set.
    Kernel::CPtr<CEffectParams> probe(ParamsOfKind<CEffectParams>(m_params->Clone()));
    Q2DLtPlanar taken;
    if (probe && probe->DoTransform(t, taken))
        out = taken;
}

void CEffectLeaf::ApplyTransform(const Q2DLtPlanar& t)
{
    Q2DLtPlanar taken;
    if (m_params)
        m_params->DoTransform(t, taken);
}

bool CEffectLeaf::AbsorbOpacity(int opacity)
{
    if (!m_params)
        return false;
    // Mix is asked for a set with the opacity built in, 128 being about 0.502. On null the caller
    // keeps its own opacity.
    CEffectParams* mixed = m_params->Mix(opacity / 255.0);
    if (!mixed)
        return false;
    m_params = mixed;
    return true;
}

bool CEffectLeaf::MergeWithNext(CEffectNode* next)
{
    if (!next->IsLeaf() || !m_params)
        return false;
    auto* leaf = static_cast<CEffectLeaf*>(next);
    if (!leaf->m_params || leaf->GetOpacity() != GetOpacity())
        return false;
    // On success this leaf stands for both effects, and the caller deletes the next one.
    CEffectParams* merged = m_params->Merge(leaf->m_params.Get());
    if (!merged)
        return false;
    m_params = merged;
    return true;
}

} // namespace QuarnAV

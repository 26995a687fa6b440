/*
 * Turns a parameter set into a source command, followed where needed by a field kill and a
 * transform. During simplification the node gathers kills and transforms pushed from above in its
 * field code and m_transform. Emit and TakeTransform first fold the gathered transform into the
 * parameter set, so that just the rest is left for a transform command or for the caller.
 */
#include "render/nodes/ProcSourceNode.h"

#include "render/nodes/FieldTransforms.h"
#include "render/nodes/NodeGraphBuilder.h"

#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/procedural/ProcSource.h"
#include "Cmd/Video/transform/TransformCmd.h"

namespace QuarnAV {

void CProcSourceNode::FoldTransform()
{
    if (!m_params)
        return;
    Q2DLtPlanar copy = m_transform;
    LONG kill = FieldIndexOfCode(m_targetCode);
    Q2DLtPlanar taken;
    if (SnapToFieldParity(copy, kill) && m_params->DoTransform(copy, taken) && taken.HasInverse()) {
        // Combining the inverse of the part taken with the whole leaves the remainder. If the set
        // took everything, the rest is identity and Emit adds no transform command.
        Q2DLtPlanar rest = taken.GetInverse();
        rest += copy;
        m_transform = rest;
        m_sourceCode = 2;
        m_targetCode = kill == 0 ? 3 : kill == 1 ? 4 : 2;
    }
}

void CProcSourceNode::Emit(CNodeGraphBuilder& builder)
{
    FoldTransform();
    auto* source = new Cmd::Video::CVideoProcSource;
    source->SetParams(m_params.Get());
    source->SetBaseFormat(m_baseFormat);
    builder.EmitSource(source);
    if (m_sourceCode != m_targetCode) {
        // The code stands for the field to keep, while CFieldKill is given the other one, to drop.
        const LONG f = FieldIndexOfCode(m_targetCode);
        builder.EmitFilter(new Cmd::Video::CFieldKill(f == 2 ? 2 : OtherField(f)));
    }
    if (!m_transform.IsIdentity())
        builder.EmitFilter(new Cmd::Video::CTransformCmd(m_transform, m_resample));
}

bool CProcSourceNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* source = dynamic_cast<const CProcSourceNode*>(&other);
    if (!source || !(m_baseFormat == source->m_baseFormat))
        return false;
    if (!m_params || !source->m_params || *m_params != *source->m_params)
        return false;
    // Converted on a copy, so a refused merge leaves this node as it was.
    Q2DLtPlanar converted = m_transform;
    if (!FieldToFrameTransform(converted) || FieldIndexOfCode(m_targetCode) == 2 ||
        FieldIndexOfCode(source->m_targetCode) == 2)
        return false;
    m_sourceCode = m_targetCode = 2;
    m_transform = converted;
    return true;
}

bool CProcSourceNode::AbsorbKill(LONG field)
{
    if (!FrameToFieldTransform(m_transform, field))
        return false;
    if (m_targetCode == 2)
        m_targetCode = field == 0 ? 4 : field == 1 ? 3 : 2;
    return true;
}

bool CProcSourceNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool)
{
    m_resample = resample;
    m_transform += t;
    return true;
}

bool CProcSourceNode::TakeTransform(Q2DLtPlanar& out, LONG& resample)
{
    FoldTransform();
    out = m_transform;
    resample = m_resample;
    m_transform.SetToIdentity();
    return true;
}

} // namespace QuarnAV

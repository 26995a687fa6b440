// The small node kinds: null, kill, transform, weave, format and linear combination.
#include "render/nodes/FieldTransforms.h"
#include "render/nodes/FormatNode.h"
#include "render/nodes/KillNode.h"
#include "render/nodes/LinCombNode.h"
#include "render/nodes/NodeGraphBuilder.h"
#include "render/nodes/NullNode.h"
#include "render/nodes/TransformNode.h"
#include "render/nodes/WeaveNode.h"

#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/fields/FieldWeave.h"
#include "Cmd/Video/blend/LinComb.h"
#include "Cmd/Video/sources/NullSource.h"
#include "Cmd/Video/transform/TransformCmd.h"
#include "Cmd/Video/sources/VideoFormat.h"

#include <cmath>

namespace QuarnAV {

void CNullNode::Emit(CNodeGraphBuilder& builder)
{
    auto* source = new Cmd::Video::CNullSource;
    source->SetPixelFormat(3);
    builder.EmitSource(source);
}

// Kill

void CKillNode::Emit(CNodeGraphBuilder& builder)
{
    CVideoNode* child = GetFirstChild();
    // A spent kill adds no command: the child emits straight into the current level.
    if (m_kill == 2) {
        if (child)
            child->Emit(builder);
        return;
    }
    // The filter has to be emitted before its input, because BeginInput looks up the input on the
    // pending command.
    builder.EmitFilter(new Cmd::Video::CFieldKill(m_kill));
    builder.BeginInput(0);
    if (child)
        child->Emit(builder);
    builder.EndInput();
}

bool CKillNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* kill = dynamic_cast<const CKillNode*>(&other);
    // A kill still in force blocks the merge; PushKillsDown must have handed both down first.
    return kill && m_kill == 2 && kill->m_kill == 2;
}

CString CKillNode::Describe() const
{
    CString text;
    text.Format(_T("Kill: m_kill=%d"), int(m_kill));
    return text;
}

void CKillNode::PushKillsDown()
{
    // A child that cannot take the kill keeps it here: wrapping it in a new kill
    // node would only be visited and wrapped again.
    if (m_kill != 2) {
        // AbsorbKill stands before "&& taken" so that each child is asked even after another has
        // refused.
        bool taken = true;
        for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
            taken = child->AbsorbKill(m_kill) && taken;
        // With 2 the node becomes a pass-through, which RemovePassThroughs can take out.
        if (taken)
            m_kill = 2;
    }
    CVideoNode::PushKillsDown();
}

bool CKillNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    // Snapping works on a copy, so on refusal the caller still has the whole transform to put in a
    // node above this kill.
    Q2DLtPlanar copy = t;
    if (m_kill != 2 && !SnapToFieldParity(copy, m_kill))
        return false;
    if (CVideoNode* child = GetFirstChild())
        PushTransform(child, copy, resample, preferBetter);
    return true;
}

// Transform

void CTransformNode::Emit(CNodeGraphBuilder& builder)
{
    CVideoNode* child = GetFirstChild();
    if (m_transform.IsIdentity()) {
        if (child)
            child->Emit(builder);
        return;
    }
    builder.EmitFilter(new Cmd::Video::CTransformCmd(m_transform, m_resample));
    builder.BeginInput(0);
    if (child)
        child->Emit(builder);
    builder.EndInput();
}

bool CTransformNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* transform = dynamic_cast<const CTransformNode*>(&other);
    if (!transform || !(m_transform == transform->m_transform))
        return false;
    // Converted on a copy so that a failure leaves this node unchanged. The children are not
    // compared here: PushWeavesDown pairs them under new weaves.
    Q2DLtPlanar copy = m_transform;
    if (!FieldToFrameTransform(copy))
        return false;
    m_transform = copy;
    return true;
}

void CTransformNode::PushTransformsDown(bool preferBetter)
{
    Q2DLtPlanar identity;
    AbsorbTransform(identity, m_resample, preferBetter);
    CVideoNode::PushTransformsDown(preferBetter);
}

bool CTransformNode::AbsorbKill(LONG field)
{
    // To let the kill sink below, the matrix must be restated for a single field; where that
    // fails, the kill stays above this node.
    if (!FrameToFieldTransform(m_transform, field))
        return false;
    if (CVideoNode* child = GetFirstChild())
        PushKill(child, field);
    return true;
}

bool CTransformNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    m_transform += t;
    m_resample = CombineResample(resample, m_resample, preferBetter);
    if (CVideoNode* child = GetFirstChild())
        PushTransform(child, m_transform, m_resample, preferBetter);
    // The child, or a new node around it, now carries the transform; keeping it here as well would
    // apply it twice.
    m_transform.SetToIdentity();
    return true;
}

bool CTransformNode::TakeTransform(Q2DLtPlanar& out, LONG& resample)
{
    out = m_transform;
    resample = m_resample;
    m_transform.SetToIdentity();
    return true;
}

// Weave

void CWeaveNode::Emit(CNodeGraphBuilder& builder)
{
    // The weave's two inputs are filled below. A missing child leaves the opened level empty, and
    // EndInput then connects nothing.
    builder.EmitSource(new Cmd::Video::CFieldWeave(m_interlacing));
    CVideoNode* child = GetFirstChild();
    for (int i = 0; i < 2; ++i) {
        builder.BeginInput(i);
        if (child) {
            child->Emit(builder);
            child = child->GetNextSibling();
        }
        builder.EndInput();
    }
}

CString CWeaveNode::Describe() const
{
    CString text;
    text.Format(_T("Weave: interlacing=%d"), int(m_interlacing));
    return text;
}

bool CWeaveNode::PushWeavesDown()
{
    CVideoNode* first = GetFirstChild();
    CVideoNode* second = first ? first->GetNextSibling() : nullptr;
    // MergeWith comes last because it may change first, so the child counts must already match. A
    // weave that cannot merge stays in place and still answers true.
    if (!first || !second || second->GetNextSibling() || first->GetChildCount() != second->GetChildCount() ||
        !first->MergeWith(*second, m_interlacing))
        return true;
    // The twin trees become one, with a weave at each place below where they differ.
    std::vector<CWeaveNode*> weaves;
    const int count = first->GetChildCount();
    for (int i = 0; i < count; ++i) {
        // Appending a child to the weave takes it out of its old parent, so GetFirstChild gives
        // the next pair on each turn. Children A, B and C, D end as weave(A, C) and weave(B, D)
        // under first, in the old order.
        CVideoNode* a = first->GetFirstChild();
        CVideoNode* b = second->GetFirstChild();
        auto* weave = new CWeaveNode(m_interlacing);
        weave->AppendChild(a);
        weave->AppendChild(b);
        first->AppendChild(weave);
        weaves.push_back(weave);
    }
    // The merged tree has to move into this node's place before the delete below.
    if (CVideoNode* prev = GetPrevSibling())
        prev->InsertAfter(first);
    else if (CVideoNode* next = GetNextSibling())
        next->InsertBefore(first);
    else if (CVideoNode* parent = GetParent())
        parent->AppendChild(first);
    for (CWeaveNode* weave : weaves)
        weave->PushWeavesDown();
    // Nothing may touch this object afterwards; the base walk returns on true without using the
    // child again.
    delete this;
    return true;
}

bool CWeaveNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    const Q2DMatrix3x3& m = t.Matrix();
    // A vertical shift or scale would mix the lines of the two fields, so it is refused. A shift
    // with m(0, 2) = 10 goes to both children, one with m(1, 2) = 1 does not.
    if (!t.IsScaleOrTranslate() || std::fabs(m(1, 2)) > 1e-4 || std::fabs(m(1, 1) - 1) > 1e-4)
        return false;
    Q2DLtPlanar half = t;
    Q2DMatrix3x3 h = half.Matrix();
    h(1, 2) /= 2;
    half.SetMatrix(h);
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        PushTransform(child, half, resample, preferBetter);
        child = next;
    }
    return true;
}

// Format

void CFormatNode::Emit(CNodeGraphBuilder& builder)
{
    auto* format = new Cmd::Video::CVideoFormat;
    for (LONG code : m_formats)
        format->AddFormat(code);
    format->SetOrigin(OriginType(m_origin));
    builder.EmitFilter(format);
    builder.BeginInput(0);
    if (CVideoNode* child = GetFirstChild())
        child->Emit(builder);
    builder.EndInput();
}

bool CFormatNode::ApplyFormatHints()
{
    // The child is asked for its preferred format only when code 8 is listed; without that code,
    // or without a child, the answer is false.
    for (LONG code : m_formats)
        if (code == 8)
            return GetFirstChild() && GetFirstChild()->SelectPreferredFormat();
    return false;
}

// Linear combination

void CLinCombNode::Append(CVideoNode* child, double coefficient)
{
    AppendChild(child);
    m_coefficients.push_back(coefficient);
}

void CLinCombNode::Emit(CNodeGraphBuilder& builder)
{
    CVideoNode* child = GetFirstChild();
    if (m_coefficients.size() < 2) {
        if (child)
            child->Emit(builder);
        return;
    }
    auto* command = new Cmd::Video::CLinComb(int(m_coefficients.size()));
    builder.EmitSource(command);
    // After each EndInput the combination is pending again, so the next BeginInput opens another
    // input of the same command.
    for (size_t i = 0; i < m_coefficients.size() && child; ++i, child = child->GetNextSibling()) {
        command->SetWeight(int(i), m_coefficients[i]);
        builder.BeginInput(int(i));
        child->Emit(builder);
        builder.EndInput();
    }
}

bool CLinCombNode::MergeWith(const CVideoNode& other, LONG)
{
    const auto* comb = dynamic_cast<const CLinCombNode*>(&other);
    if (!comb || comb->m_coefficients.size() != m_coefficients.size())
        return false;
    // Weights are compared by position: 0.5 and 0.50005 count as equal, 0.5 and 0.501 do not.
    for (size_t i = 0; i < m_coefficients.size(); ++i)
        if (std::fabs(m_coefficients[i] - comb->m_coefficients[i]) > 1e-4)
            return false;
    return true;
}

CString CLinCombNode::Describe() const
{
    CString text = _T("LinComb: coeffs={");
    for (size_t i = 0; i < m_coefficients.size(); ++i) {
        CString value;
        value.Format(_T("%.2lf"), m_coefficients[i]);
        if (i)
            text += _T(", ");
        text += value;
    }
    return text + _T("}");
}

bool CLinCombNode::AbsorbKill(LONG field)
{
    // Dropping a field from each summand gives the same picture as dropping it from the sum.
    // PushKill wraps a child that refuses, so the answer is always true.
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        PushKill(child, field);
        child = next;
    }
    return true;
}

bool CLinCombNode::AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        // Each child gets the whole of t, since PushTransform works on its own copy.
        PushTransform(child, t, resample, preferBetter);
        child = next;
    }
    return true;
}

} // namespace QuarnAV

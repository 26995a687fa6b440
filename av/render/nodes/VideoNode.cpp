/*
 * Runs a fixed series of passes over a node tree before it is emitted. Apart from pruning and
 * pass-through removal, the base passes just walk the children, and node types override them to do
 * the work. PushKill and PushTransform offer an operation to a node and, if it refuses, put a new
 * node holding the operation above it. Operations thus sink towards the sources, and the nodes
 * they leave spent are removed afterwards.
 */
#include "render/nodes/VideoNode.h"

#include "render/nodes/KillNode.h"
#include "render/nodes/NullNode.h"
#include "render/nodes/TransformNode.h"

#include <Q2DLtPlanar.h>

namespace QuarnAV {

bool CVideoNode::HasContent() const
{
    if (IsNull())
        return false;
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child->HasContent())
            return true;
    // A leaf that does not override this counts as empty, as it has no child to answer for it.
    return false;
}

void CVideoNode::PushKillsDown()
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        // A pass may put a new node in the child's place; go on after that one.
        CVideoNode* next = child->GetNextSibling();
        child->PushKillsDown();
        child = next;
    }
}

void CVideoNode::PushTransformsDown(bool preferBetter)
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        child->PushTransformsDown(preferBetter);
        child = next;
    }
}

bool CVideoNode::PushWeavesDown()
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        // The first child to answer true ends the walk. It may have deleted itself by then, so it
        // is not used again.
        if (child->PushWeavesDown())
            return true;
        child = next;
    }
    return false;
}

void CVideoNode::FoldOpacity()
{
    // The next sibling is read after the call, so an override has to leave itself in its place.
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->FoldOpacity();
}

void CVideoNode::PruneEmpty()
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        child->PruneEmpty();
        if (!child->HasContent() && !child->IsNull()) {
            // A null node keeps the position filled: CLinCombNode pairs its weights with children
            // by index, and CWeaveNode takes its fields by child order.
            child->InsertBefore(new CNullNode);
            delete child;
        }
        child = next;
    }
}

void CVideoNode::RemovePassThroughs()
{
    // Looks at children only, so the root stays even when it is a pass-through itself.
    for (CVideoNode* child = GetFirstChild(); child;) {
        child->RemovePassThroughs();
        CVideoNode* next = child->GetNextSibling();
        if (CVideoNode* replacement = child->GetPassThroughChild()) {
            child->InsertBefore(replacement);
            delete child;
            // The replacement may be a pass-through itself.
            next = replacement;
            if (!replacement->GetPassThroughChild())
                next = replacement->GetNextSibling();
        }
        child = next;
    }
}

void CVideoNode::ChooseSourceFormats(bool preferBetter)
{
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->ChooseSourceFormats(preferBetter);
}

void CVideoNode::FoldFieldInterpolation()
{
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->FoldFieldInterpolation();
}

void CVideoNode::HoistEffects()
{
    for (CVideoNode* child = GetFirstChild(); child;) {
        CVideoNode* next = child->GetNextSibling();
        child->HoistEffects();
        child = next;
    }
}

void CVideoNode::PullUpTransforms()
{
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->PullUpTransforms();
}

CVideoNode* CVideoNode::GetPassThroughChild()
{
    return GetChildCount() == 1 && IsPassThrough() ? GetFirstChild() : nullptr;
}

bool CVideoNode::Simplify(bool preferBetter)
{
    // The order matters. CKillNode merges only once its kill is spent, so kills sink before weaves
    // do; spent kills and identity transforms then remain as pass-throughs, which
    // RemovePassThroughs takes out.
    PushKillsDown();
    PushTransformsDown(preferBetter);
    PushWeavesDown();
    FoldOpacity();
    PruneEmpty();
    RemovePassThroughs();
    ChooseSourceFormats(preferBetter);
    FoldFieldInterpolation();
    HoistEffects();
    PullUpTransforms();
    return ApplyFormatHints();
}

void CVideoNode::Dump(CString& out, int depth) const
{
    for (int i = 0; i < depth; ++i)
        out += _T("| ");
    out += _T("- ");
    out += Describe();
    out += _T("\n");
    for (CVideoNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->Dump(out, depth + 1);
}

LONG CombineResample(LONG a, LONG b, bool preferBetter)
{
    return preferBetter ? (a > b ? a : b) : (a < b ? a : b);
}

CVideoNode* ReplaceNode(CVideoNode* old, CVideoNode* node)
{
    if (!node)
        return old;
    // The position is read before AppendChild moves old under node. An only child has no sibling,
    // so node is appended to the parent; a root has none of the three, and the caller must go on
    // with the returned node.
    CVideoNode* prev = old->GetPrevSibling();
    CVideoNode* next = old->GetNextSibling();
    CVideoNode* parent = old->GetParent();
    node->AppendChild(old);
    if (prev)
        prev->InsertAfter(node);
    else if (next)
        next->InsertBefore(node);
    else if (parent)
        parent->AppendChild(node);
    return node;
}

void PushKill(CVideoNode* node, LONG field)
{
    if (!node->AbsorbKill(field))
        ReplaceNode(node, new CKillNode(field));
}

void PushTransform(CVideoNode* node, const Q2DLtPlanar& t, LONG resample, bool preferBetter)
{
    Q2DLtPlanar copy = t;
    // The node may have taken just a part: what remains in copy goes into the new node, and an
    // identity needs none.
    if (!node->AbsorbTransform(copy, resample, preferBetter) && !copy.IsIdentity())
        ReplaceNode(node, new CTransformNode(copy, resample));
}

CString DescribeTransform(const Q2DLtPlanar& t)
{
    const Q2DMatrix3x3& m = t.Matrix();
    CString text;
    text.Format(_T("(%.2lf, %.2lf, %.2lf | %.2lf, %.2lf, %.2lf | %.2lf, %.2lf, %.2lf)"), m(0, 0), m(0, 1), m(0, 2),
                m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
    return text;
}

} // namespace QuarnAV

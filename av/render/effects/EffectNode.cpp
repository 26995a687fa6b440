/*
 * Simplifies a tree of effects and emits it as a chain of filters, with separate dry and wet paths
 * where a node is partly opaque. Queries and transforms run down through the children, and leaves
 * override them with their own answers. Simplify rewrites the tree in place and deletes nodes, so
 * pointers to children must not be kept across it. SplitTransform first finds what the children
 * let through, then adapts them to that part alone.
 */
#include "render/effects/EffectNode.h"

#include "render/nodes/NodeGraphBuilder.h"

#include "Cmd/Video/blend/LinComb.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"

#include <Q2DLtPlanar.h>

#include <cmath>

namespace QuarnAV {

namespace {

bool AlmostEqual(const Q2DLtPlanar& a, const Q2DLtPlanar& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.Matrix()(r, c) - b.Matrix()(r, c)) > 1e-6)
                return false;
    return true;
}

} // namespace

bool CEffectNode::IsNoOp() const
{
    if (m_opacity == 0)
        return true;
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (!child->IsNoOp())
            return false;
    return true;
}

bool CEffectNode::CanRunOnFields() const
{
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (!child->CanRunOnFields())
            return false;
    return true;
}

bool CEffectNode::IsDrawing() const
{
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsDrawing())
            return true;
    return false;
}

int CEffectNode::CountLeaves() const
{
    int count = 0;
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        count += child->CountLeaves();
    return count;
}

bool CEffectNode::IsEqual(const CEffectNode& other) const
{
    if (other.IsLeaf() || m_opacity != other.m_opacity || GetChildCount() != other.GetChildCount())
        return false;
    for (CEffectNode *a = GetFirstChild(), *b = other.GetFirstChild(); a && b;
         a = a->GetNextSibling(), b = b->GetNextSibling())
        if (!a->IsEqual(*b))
            return false;
    return true;
}

void CEffectNode::Emit(CNodeGraphBuilder& builder)
{
    if (IsNoOp())
        return;
    if (m_opacity >= 255) {
        for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
            child->Emit(builder);
        return;
    }
    // Dry and wet: the unprocessed picture is set aside on the duplicate's second
    // output and mixed back in after the chain.
    auto* duplicate = new Cmd::CDuplicateCmd(2);
    builder.EmitFilter(duplicate);
    // Output 1 stays open until the mix exists; the last line joins it to input 1, whose weight is
    // 1 - wet. Opacity 128 gives about 0.502 wet and 0.498 dry.
    Cmd::CPin* dry = duplicate->GetOutput(1);
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->Emit(builder);
    auto* mix = new Cmd::Video::CLinComb(2);
    const double wet = m_opacity / 255.0;
    mix->SetWeight(0, wet);
    mix->SetWeight(1, 1.0 - wet);
    builder.EmitFilter(mix);
    dry->Connect(mix->GetInput(1));
}

// Looks for a part of t that each child passes unchanged. When a child narrows the candidate, the
// search starts again at the first child, since the earlier ones have agreed to the larger
// transform and not yet to this one. Identity ends the search, and without children t passes
// whole.
void CEffectNode::GetPassingTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out) const
{
    Q2DLtPlanar candidate = t;
    bool restart = true;
    while (restart) {
        restart = false;
        for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling()) {
            Q2DLtPlanar passed;
            child->GetPassingTransform(candidate, passed);
            if (!AlmostEqual(passed, candidate)) {
                candidate = passed;
                restart = !candidate.IsIdentity();
                break;
            }
        }
    }
    out = candidate;
}

void CEffectNode::ApplyTransform(const Q2DLtPlanar& t)
{
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->ApplyTransform(t);
}

void CEffectNode::PushOpacityDown()
{
    // With several children the opacity stays here, because it mixes the outcome of the whole
    // chain and not each step. Parents go first, so it can sink through nested single children in
    // one pass.
    if (GetChildCount() == 1 && GetFirstChild()->AbsorbOpacity(m_opacity))
        m_opacity = 255;
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->PushOpacityDown();
}

void CEffectNode::RemoveNoOps()
{
    for (CEffectNode* child = GetFirstChild(); child;) {
        CEffectNode* next = child->GetNextSibling();
        if (child->IsNoOp())
            delete child;
        child = next;
    }
}

bool CEffectNode::AbsorbOpacity(int opacity)
{
    // The product of two bytes over 255, rounded: 128 with 128 gives 64, and 255 leaves the other
    // value as it is.
    const int b = opacity * m_opacity;
    m_opacity = ((b >> 8) + b + 128) >> 8;
    return true;
}

void CEffectNode::FlattenGroups()
{
    for (CEffectNode* child = GetFirstChild(); child;) {
        CEffectNode* next = child->GetNextSibling();
        child->FlattenGroups();
        if (child->IsFlattenable()) {
            // Each grandchild moves in front of its parent, which keeps the order of the chain and
            // empties the parent before it is deleted.
            while (CEffectNode* grandchild = child->GetFirstChild())
                child->InsertBefore(grandchild);
            delete child;
        }
        child = next;
    }
}

void CEffectNode::MergeAdjacent()
{
    for (CEffectNode* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        child->MergeAdjacent();
        // The merged child is tried against its new neighbour, so a run of effects can collapse
        // into one.
        while (CEffectNode* next = child->GetNextSibling()) {
            if (!child->MergeWithNext(next))
                break;
            delete next;
        }
    }
}

// The order matters: a group whose opacity has sunk into its child is left at 255 and can be
// dissolved, which brings effects side by side for merging, and a merge may leave a no-op to
// remove.
void CEffectNode::Simplify()
{
    PushOpacityDown();
    FlattenGroups();
    MergeAdjacent();
    RemoveNoOps();
}

void CEffectNode::SplitTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out)
{
    GetPassingTransform(t, out);
    ApplyTransform(out);
}

} // namespace QuarnAV

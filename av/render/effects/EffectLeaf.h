// One effect of a layer's effects tree: its parameter set and operation, shared by
// reference with the command that runs it.
#pragma once

#include "render/effects/EffectNode.h"

#include "effects/EffectParams.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

// Ends the recursion of the tree's methods: where a node would ask its children, a leaf answers
// from its parameter set, which may be null.
class CEffectLeaf : public CEffectNode
{
public:
    CEffectLeaf(CEffectParams* params, Kernel::CRefCount* operation, int opacity);
    ~CEffectLeaf() override = default;

    bool IsNoOp() const override;
    bool CanRunOnFields() const override;
    bool IsDrawing() const override;
    int CountLeaves() const override { return 1; }
    bool IsEqual(const CEffectNode& other) const override;
    void Emit(CNodeGraphBuilder& builder) override;
    void GetPassingTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out) const override;
    void ApplyTransform(const Q2DLtPlanar& t) override;
    bool AbsorbOpacity(int opacity) override;
    // FlattenGroups moves a flattenable child's children up and deletes it. A leaf has none to
    // move, so just those that do nothing may go.
    bool IsFlattenable() const override { return IsNoOp(); }
    bool MergeWithNext(CEffectNode* next) override;
    bool IsLeaf() const override { return true; }

    // A borrowed pointer: folding in opacity or a neighbour replaces the set.
    CEffectParams* GetParams() const { return m_params.Get(); }
    Kernel::CRefCount* GetOperation() const { return m_operation.Get(); }

private:
    Kernel::CPtr<CEffectParams> m_params;
    Kernel::CPtr<Kernel::CRefCount> m_operation;
};

} // namespace QuarnAV

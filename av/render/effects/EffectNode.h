// A layer's effects as they are emitted: a node applies its children in order, as a
// chain, and mixes the result with its input by its opacity (255: fully applied).
#pragma once

#include <Common/Tree.h>

#include <windef.h>

class Q2DLtPlanar;

namespace QuarnAV {

class CNodeGraphBuilder;

class CEffectNode : public QCTree<CEffectNode>
{
public:
    explicit CEffectNode(int opacity = 255) : m_opacity(opacity) {}
    ~CEffectNode() override = default;

    virtual bool IsNoOp() const;
    virtual bool CanRunOnFields() const;
    virtual bool IsDrawing() const;
    virtual int CountLeaves() const;
    virtual bool IsEqual(const CEffectNode& other) const;
    virtual void Emit(CNodeGraphBuilder& builder);
    // The part of t that may be applied below the effects.
    virtual void GetPassingTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out) const;
    // Adapts the effects to a picture transformed by t before them.
    virtual void ApplyTransform(const Q2DLtPlanar& t);
    virtual void PushOpacityDown();
    virtual void RemoveNoOps();
    virtual bool AbsorbOpacity(int opacity);
    virtual void FlattenGroups();
    virtual bool IsFlattenable() const { return m_opacity == 255; }
    virtual void MergeAdjacent();
    virtual bool MergeWithNext(CEffectNode* next) { return false; }
    virtual bool IsLeaf() const { return false; }

    // Opacity into the single child, groups dissolved, neighbours merged, no-ops gone.
    void Simplify();
    // GetPassingTransform, then ApplyTransform of what passes.
    void SplitTransform(const Q2DLtPlanar& t, Q2DLtPlanar& out);

    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int opacity) { m_opacity = opacity; }

private:
    int m_opacity;
};

} // namespace QuarnAV

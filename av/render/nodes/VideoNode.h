// A node of a frame's video node tree: a declarative description of how the frame
// is made (file frames and procedural sources read, layers blended, transforms,
// field kills, weaves and format conversions applied). The tree is simplified by
// its passes, then emits one processing graph.
#pragma once

#include <Common/Tree.h>

#include <afxstr.h>
#include <windef.h>

class Q2DLtPlanar;

namespace QuarnAV {

class CNodeGraphBuilder;
class CEffectNode;

class CVideoNode : public QCTree<CVideoNode>
{
public:
    CVideoNode() = default;
    ~CVideoNode() override = default;

    virtual void Emit(CNodeGraphBuilder& builder) = 0;
    virtual bool IsNull() const { return false; }
    // Whether the subtree yields a visible picture.
    virtual bool HasContent() const;
    // Absorbs the other field's twin node.
    virtual bool MergeWith(const CVideoNode& other, LONG interlacing) { return false; }
    virtual CString Describe() const { return CString(); }

    // The simplification passes, in the order Simplify runs them.
    virtual void PushKillsDown();
    virtual void PushTransformsDown(bool preferBetter);
    virtual bool PushWeavesDown();
    virtual void FoldOpacity();
    virtual void PruneEmpty();
    virtual void RemovePassThroughs();
    virtual void ChooseSourceFormats(bool preferBetter);
    virtual void FoldFieldInterpolation();
    virtual void HoistEffects();
    virtual void PullUpTransforms();
    virtual bool ApplyFormatHints() { return false; }

    // Questions the passes ask of a node.
    virtual bool AbsorbKill(LONG field) { return false; }
    // t may be reduced to the part the node cannot take.
    virtual bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) { return false; }
    virtual bool AbsorbEffects(CEffectNode* effects) { return false; }
    virtual bool TakeTransform(Q2DLtPlanar& out, LONG& resample) { return false; }
    virtual BYTE TakeOpacity() { return 255; }
    virtual bool SelectPreferredFormat() { return false; }
    virtual bool IsPassThrough() const { return false; }
    virtual CVideoNode* GetPassThroughChild();

    // Runs the passes on this root; answers what ApplyFormatHints answered.
    bool Simplify(bool preferBetter);
    // One line per node: "| " per depth, "- ", the description.
    void Dump(CString& out, int depth = 0) const;
};

// The higher of two resampling options when preferBetter, else the lower.
LONG CombineResample(LONG a, LONG b, bool preferBetter);
// The node takes the place of old in its parent, old becomes its child; answers node.
CVideoNode* ReplaceNode(CVideoNode* old, CVideoNode* node);
void PushKill(CVideoNode* node, LONG field);
void PushTransform(CVideoNode* node, const Q2DLtPlanar& t, LONG resample, bool preferBetter);
// A transform written as its matrix, row by row.
CString DescribeTransform(const Q2DLtPlanar& t);

} // namespace QuarnAV

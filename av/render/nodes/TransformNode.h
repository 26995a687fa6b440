// Applies a planar transform to its child's picture.
#pragma once

#include "render/nodes/VideoNode.h"

#include <Q2DLtPlanar.h>

namespace QuarnAV {

// Gathers transforms pushed from above into m_transform and hands the result to its child during
// simplification; once it holds an identity, it counts as a pass-through.
class CTransformNode : public CVideoNode
{
public:
    CTransformNode(const Q2DLtPlanar& transform, LONG resample) : m_transform(transform), m_resample(resample) {}

    void Emit(CNodeGraphBuilder& builder) override;
    // A matrix without an inverse, such as a scale of zero, flattens the picture to nothing, so
    // PruneEmpty replaces the node.
    bool HasContent() const override { return m_transform.HasInverse() != FALSE; }
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override { return _T("Transform: ") + DescribeTransform(m_transform); }
    void PushTransformsDown(bool preferBetter) override;
    bool AbsorbKill(LONG field) override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    bool TakeTransform(Q2DLtPlanar& out, LONG& resample) override;
    bool IsPassThrough() const override { return m_transform.IsIdentity() != FALSE; }

    const Q2DLtPlanar& GetTransform() const { return m_transform; }
    LONG GetResample() const { return m_resample; }

private:
    Q2DLtPlanar m_transform;
    // When two transforms join, CombineResample picks one option for both.
    LONG m_resample;
};

} // namespace QuarnAV

// A procedural source: a picture made from a parameter set, placed by a transform
// that the set takes over where it can.
#pragma once

#include "render/nodes/VideoNode.h"

#include "effects/SourceParams.h"
#include "engine/formats/DIBFormat.h"

#include <Kernel/Ptr.h>
#include <Q2DLtPlanar.h>

namespace QuarnAV {

class CProcSourceNode : public CVideoNode
{
public:
    CProcSourceNode(CSourceParams* params, const CDIBFormat& baseFormat) : m_params(params), m_baseFormat(baseFormat) {}

    void Emit(CNodeGraphBuilder& builder) override;
    bool HasContent() const override { return m_transform.HasInverse() != FALSE; }
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override { return _T("Proc source"); }
    bool AbsorbKill(LONG field) override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    bool TakeTransform(Q2DLtPlanar& out, LONG& resample) override;

    CSourceParams* GetParams() const { return m_params.Get(); }
    const Q2DLtPlanar& GetTransform() const { return m_transform; }

private:
    // Lets the set take over what it can of the transform.
    void FoldTransform();

    Kernel::CPtr<CSourceParams> m_params;
    LONG m_sourceCode { 2 };
    LONG m_targetCode { 2 };
    Q2DLtPlanar m_transform;
    LONG m_resample { 0 };
    CDIBFormat m_baseFormat;
};

} // namespace QuarnAV

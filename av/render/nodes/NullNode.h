// An empty picture.
#pragma once

#include "render/nodes/VideoNode.h"

namespace QuarnAV {

class CNullNode : public CVideoNode
{
public:
    void Emit(CNodeGraphBuilder& builder) override;
    bool IsNull() const override { return true; }
    bool HasContent() const override { return false; }
    // Two empty fields weave into one empty picture, whatever the interlacing.
    bool MergeWith(const CVideoNode& other, LONG) override { return other.IsNull(); }
    CString Describe() const override { return _T("Null"); }
    // Dropping a field of nothing still gives nothing; answering true spares a wrapping kill node.
    bool AbsorbKill(LONG) override { return true; }
    bool AbsorbTransform(Q2DLtPlanar&, LONG, bool) override { return true; }
};

} // namespace QuarnAV

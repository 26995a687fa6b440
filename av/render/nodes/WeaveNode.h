// Weaves two field pictures into one interlaced frame: child 0 gives field 0,
// child 1 field 1.
#pragma once

#include "render/nodes/VideoNode.h"

namespace QuarnAV {

class CWeaveNode : public CVideoNode
{
public:
    explicit CWeaveNode(LONG interlacing) : m_interlacing(interlacing) {}

    void Emit(CNodeGraphBuilder& builder) override;
    CString Describe() const override;
    bool PushWeavesDown() override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;

    LONG GetInterlacing() const { return m_interlacing; }

private:
    LONG m_interlacing;
};

} // namespace QuarnAV

// Drops one field of its child's picture: kill 0 keeps field 1, kill 1 keeps
// field 0, kill 2 drops nothing.
#pragma once

#include "render/nodes/VideoNode.h"

namespace QuarnAV {

class CKillNode : public CVideoNode
{
public:
    explicit CKillNode(LONG kill) : m_kill(kill) {}

    void Emit(CNodeGraphBuilder& builder) override;
    bool MergeWith(const CVideoNode& other, LONG interlacing) override;
    CString Describe() const override;
    void PushKillsDown() override;
    bool AbsorbTransform(Q2DLtPlanar& t, LONG resample, bool preferBetter) override;
    bool IsPassThrough() const override { return m_kill == 2; }

    LONG GetKill() const { return m_kill; }

private:
    LONG m_kill;
};

} // namespace QuarnAV

// The recorder base of video and audio: records the timeline transforms and clip
// ranges that both media share.
#pragma once

#include "records/Rec/RecTree.h"
#include "records/RenderUser.h"

namespace QuarnAV::Rec::AV {

class CRecTree : public Rec::CRecTree, public virtual CRenderUser
{
public:
    void PushTimelineTransform(const CTimeXForm& transform) override;
    void PopTimelineTransform() override;
    void PushClipRange(const CTRange& range) override;
    void PopClipRange() override;

protected:
    CRecTree() = default;
    explicit CRecTree(Rec::CRecTree* parent) : Rec::CRecTree(parent) {}
    ~CRecTree() override = default;
};

} // namespace QuarnAV::Rec::AV

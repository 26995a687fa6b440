// What video and audio users share: a timeline transform and a clip range, each
// pushed before the calls it governs and popped after them.
#pragma once

#include "records/RenderBase.h"
#include "records/RecordsForward.h"

namespace QuarnAV {

class CRenderUser : public virtual CRenderBase
{
public:
    // Maps the times of what follows into the time of the enclosing level.
    virtual void PushTimelineTransform(const CTimeXForm& transform) = 0;
    virtual void PopTimelineTransform() = 0;
    // Restricts what follows to the range, in its own time.
    virtual void PushClipRange(const CTRange& range) = 0;
    virtual void PopClipRange() = 0;

protected:
    CRenderUser() = default;
    ~CRenderUser() override = default;

private:
    CRenderUser(const CRenderUser&) = delete;
    CRenderUser& operator=(const CRenderUser&) = delete;
};

} // namespace QuarnAV

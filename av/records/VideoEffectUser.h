// A stack of video effects: nested levels, opacities, the picture format that
// effect parameters refer to, and the effects, each an envelope of parameter sets.
#pragma once

#include "records/RenderBase.h"
#include "records/RecordsForward.h"

namespace QuarnAV {

class CVideoEffectUser : public virtual CRenderBase
{
public:
    // A nested level; its user ends it with EndComposite.
    virtual CVideoEffectUser* BeginComposite() = 0;
    virtual void EndComposite() = 0;
    virtual void PushOpacity(double opacity) = 0;
    virtual void PopOpacity() = 0;
    // Null stands for full opacity.
    virtual void PushOpacityEnvelope(const CEnvelope<double>* envelope) = 0;
    virtual void PopOpacityEnvelope() = 0;
    virtual void PushParamsBaseFormat(const CDIBFormat& format) = 0;
    virtual void PopParamsBaseFormat() = 0;
    // Either may be null; the attached object travels with the effect unread.
    virtual void AddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached) = 0;

protected:
    CVideoEffectUser() = default;
    ~CVideoEffectUser() override = default;

private:
    CVideoEffectUser(const CVideoEffectUser&) = delete;
    CVideoEffectUser& operator=(const CVideoEffectUser&) = delete;
};

} // namespace QuarnAV

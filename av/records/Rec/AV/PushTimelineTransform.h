// PushTimelineTransform: the transform, copied; archived in its own form.
#pragma once

#include "Rec/RecordForms.h"
#include "RenderUser.h"
#include "TimeXForm.h"

namespace QuarnAV::Rec::AV {

class CPushTimelineTransform final
    : public TValueRecord<CPushTimelineTransform, CRenderUser, CTimeXForm, &CRenderUser::PushTimelineTransform>
{
public:
    // The identity.
    CPushTimelineTransform() : TValueRecord(CTimeXForm()) {}
    explicit CPushTimelineTransform(const CTimeXForm& transform) : TValueRecord(transform) {}
};

} // namespace QuarnAV::Rec::AV

// PushTimelineTransform: the transform, copied; archived in its own form.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/RenderUser.h"
#include "engine/time/TimeXForm.h"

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

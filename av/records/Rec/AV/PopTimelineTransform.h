// PopTimelineTransform.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/RenderUser.h"

namespace QuarnAV::Rec::AV {

// Ties the shared pop record form to PopTimelineTransform; the transform itself is in the push
// record.
class CPopTimelineTransform final
    : public TPopRecord<CPopTimelineTransform, CRenderUser, &CRenderUser::PopTimelineTransform>
{
};

} // namespace QuarnAV::Rec::AV

// PopTimelineTransform.
#pragma once

#include "Rec/RecordForms.h"
#include "RenderUser.h"

namespace QuarnAV::Rec::AV {

class CPopTimelineTransform final
    : public TPopRecord<CPopTimelineTransform, CRenderUser, &CRenderUser::PopTimelineTransform>
{
};

} // namespace QuarnAV::Rec::AV

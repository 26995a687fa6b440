// PopClipRange.
#pragma once

#include "Rec/RecordForms.h"
#include "RenderUser.h"

namespace QuarnAV::Rec::AV {

class CPopClipRange final : public TPopRecord<CPopClipRange, CRenderUser, &CRenderUser::PopClipRange>
{
};

} // namespace QuarnAV::Rec::AV

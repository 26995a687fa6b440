// PopClipRange.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/RenderUser.h"

namespace QuarnAV::Rec::AV {

// Ties the shared pop record form to PopClipRange, with no data of its own.
class CPopClipRange final : public TPopRecord<CPopClipRange, CRenderUser, &CRenderUser::PopClipRange>
{
};

} // namespace QuarnAV::Rec::AV

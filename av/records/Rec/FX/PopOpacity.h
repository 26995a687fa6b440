// PopOpacity of an effect level.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPopOpacity final : public TPopRecord<CPopOpacity, CVideoEffectUser, &CVideoEffectUser::PopOpacity>
{
};

} // namespace QuarnAV::Rec::FX

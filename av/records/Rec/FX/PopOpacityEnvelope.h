// PopOpacityEnvelope of an effect level.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPopOpacityEnvelope final
    : public TPopRecord<CPopOpacityEnvelope, CVideoEffectUser, &CVideoEffectUser::PopOpacityEnvelope>
{
};

} // namespace QuarnAV::Rec::FX

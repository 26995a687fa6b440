// PopOpacityEnvelope of an effect level.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPopOpacityEnvelope final
    : public TPopRecord<CPopOpacityEnvelope, CVideoEffectUser, &CVideoEffectUser::PopOpacityEnvelope>
{
};

} // namespace QuarnAV::Rec::FX

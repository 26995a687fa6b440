// PopStereoPanEnvelope.
#pragma once

#include "AudioRenderUser.h"
#include "Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPopStereoPanEnvelope final : public TPopRecord<CPopStereoPanEnvelope, CAudioRenderUser, &CAudioRenderUser::PopStereoPanEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Audio

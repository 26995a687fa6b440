// PopVolumeEnvelope.
#pragma once

#include "AudioRenderUser.h"
#include "Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPopVolumeEnvelope final : public TPopRecord<CPopVolumeEnvelope, CAudioRenderUser, &CAudioRenderUser::PopVolumeEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Audio

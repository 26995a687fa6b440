// PopVolumeEnvelope.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopVolumeEnvelope; the envelope itself is in the push record.
class CPopVolumeEnvelope final : public TPopRecord<CPopVolumeEnvelope, CAudioRenderUser, &CAudioRenderUser::PopVolumeEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Audio

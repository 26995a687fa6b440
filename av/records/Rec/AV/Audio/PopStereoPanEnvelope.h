// PopStereoPanEnvelope.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopStereoPanEnvelope; the envelope itself is in the push
// record.
class CPopStereoPanEnvelope final : public TPopRecord<CPopStereoPanEnvelope, CAudioRenderUser, &CAudioRenderUser::PopStereoPanEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Audio

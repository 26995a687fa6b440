// PushVolumeEnvelope: a clone of the envelope of fader positions, or null.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Envelope.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushVolumeEnvelope final : public TEnvelopeRecord<CPushVolumeEnvelope, CAudioRenderUser, CEnvelope<double>,
                                                      &CAudioRenderUser::PushVolumeEnvelope>
{
public:
    CPushVolumeEnvelope() = default;
    explicit CPushVolumeEnvelope(const CEnvelope<double>* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Audio

// PushStereoPanEnvelope: a clone of the envelope of pan positions, or null.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Envelope.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushStereoPanEnvelope final : public TEnvelopeRecord<CPushStereoPanEnvelope, CAudioRenderUser, CEnvelope<double>,
                                                      &CAudioRenderUser::PushStereoPanEnvelope>
{
public:
    CPushStereoPanEnvelope() = default;
    explicit CPushStereoPanEnvelope(const CEnvelope<double>* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Audio

// PushOpacityEnvelope of an effect level: a clone of the envelope, or null.
#pragma once

#include "records/Envelope.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPushOpacityEnvelope final : public TEnvelopeRecord<CPushOpacityEnvelope, CVideoEffectUser, CEnvelope<double>,
                                                          &CVideoEffectUser::PushOpacityEnvelope>
{
public:
    CPushOpacityEnvelope() = default;
    explicit CPushOpacityEnvelope(const CEnvelope<double>* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::FX

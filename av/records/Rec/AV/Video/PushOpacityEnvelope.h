// PushOpacityEnvelope: a clone of the opacity envelope, or null.
#pragma once

#include "records/Envelope.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushOpacityEnvelope final
    : public TEnvelopeRecord<CPushOpacityEnvelope, CVideoRenderUser, CEnvelope<double>, &CVideoRenderUser::PushOpacityEnvelope>
{
public:
    CPushOpacityEnvelope() = default;
    explicit CPushOpacityEnvelope(const CEnvelope<double>* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushCropEnvelope: a clone of the crop envelope, or null.
#pragma once

#include "ParamsEnvelope.h"
#include "ParamsTarget.h"
#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

using CCropEnvelope = CParamsEnvelope<CParams, CParamsTarget>;

class CPushCropEnvelope final
    : public TEnvelopeRecord<CPushCropEnvelope, CVideoRenderUser, CCropEnvelope, &CVideoRenderUser::PushCropEnvelope>
{
public:
    CPushCropEnvelope() = default;
    explicit CPushCropEnvelope(const CCropEnvelope* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Video

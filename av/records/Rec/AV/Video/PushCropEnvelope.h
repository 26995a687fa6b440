// PushCropEnvelope: a clone of the crop envelope, or null.
#pragma once

#include "records/ParamsEnvelope.h"
#include "records/ParamsTarget.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

using CCropEnvelope = CParamsEnvelope<CParams, CParamsTarget>;

// Ties a crop envelope to CVideoRenderUser::PushCropEnvelope; CMotionEnvelope names the same
// envelope type, so the bound method is what tells the two pushes apart.
class CPushCropEnvelope final
    : public TEnvelopeRecord<CPushCropEnvelope, CVideoRenderUser, CCropEnvelope, &CVideoRenderUser::PushCropEnvelope>
{
public:
    CPushCropEnvelope() = default;
    // Explicit, so a bare envelope pointer does not turn into a record unnoticed.
    explicit CPushCropEnvelope(const CCropEnvelope* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Video

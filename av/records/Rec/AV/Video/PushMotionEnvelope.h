// PushMotionEnvelope: a clone of the motion envelope, or null.
#pragma once

#include "ParamsEnvelope.h"
#include "ParamsTarget.h"
#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

using CMotionEnvelope = CParamsEnvelope<CParams, CParamsTarget>;

class CPushMotionEnvelope final
    : public TEnvelopeRecord<CPushMotionEnvelope, CVideoRenderUser, CMotionEnvelope, &CVideoRenderUser::PushMotionEnvelope>
{
public:
    CPushMotionEnvelope() = default;
    explicit CPushMotionEnvelope(const CMotionEnvelope* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Video

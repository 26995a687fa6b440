// PushMotionEnvelope: a clone of the motion envelope, or null.
#pragma once

#include "records/ParamsEnvelope.h"
#include "records/ParamsTarget.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

using CMotionEnvelope = CParamsEnvelope<CParams, CParamsTarget>;

// Ties a motion envelope to CVideoRenderUser::PushMotionEnvelope; CCropEnvelope names the same
// envelope type, so the bound method is what tells the two pushes apart.
class CPushMotionEnvelope final
    : public TEnvelopeRecord<CPushMotionEnvelope, CVideoRenderUser, CMotionEnvelope, &CVideoRenderUser::PushMotionEnvelope>
{
public:
    CPushMotionEnvelope() = default;
    // Explicit, so a bare envelope pointer does not turn into a record unnoticed.
    explicit CPushMotionEnvelope(const CMotionEnvelope* envelope) : TEnvelopeRecord(envelope) {}
};

} // namespace QuarnAV::Rec::AV::Video

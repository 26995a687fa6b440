// PopMotionEnvelope.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopMotionEnvelope to the pop record template; the popped envelope is not
// kept here.
class CPopMotionEnvelope final : public TPopRecord<CPopMotionEnvelope, CVideoRenderUser, &CVideoRenderUser::PopMotionEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopMotionEnvelope.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopMotionEnvelope final : public TPopRecord<CPopMotionEnvelope, CVideoRenderUser, &CVideoRenderUser::PopMotionEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

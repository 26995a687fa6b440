// PopCropEnvelope.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopCropEnvelope to the pop record template; the popped envelope is not
// kept here.
class CPopCropEnvelope final : public TPopRecord<CPopCropEnvelope, CVideoRenderUser, &CVideoRenderUser::PopCropEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

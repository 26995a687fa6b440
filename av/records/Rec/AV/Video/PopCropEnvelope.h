// PopCropEnvelope.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopCropEnvelope final : public TPopRecord<CPopCropEnvelope, CVideoRenderUser, &CVideoRenderUser::PopCropEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopEffects.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopEffects final : public TPopRecord<CPopEffects, CVideoRenderUser, &CVideoRenderUser::PopEffects>
{
};

} // namespace QuarnAV::Rec::AV::Video

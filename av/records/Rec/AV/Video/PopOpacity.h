// PopOpacity.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopOpacity final : public TPopRecord<CPopOpacity, CVideoRenderUser, &CVideoRenderUser::PopOpacity>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopDeInterlaceMethod.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopDeInterlaceMethod final : public TPopRecord<CPopDeInterlaceMethod, CVideoRenderUser, &CVideoRenderUser::PopDeInterlaceMethod>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopDeInterlaceMethod.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopDeInterlaceMethod to the pop record template; the method popped is not
// kept here.
class CPopDeInterlaceMethod final : public TPopRecord<CPopDeInterlaceMethod, CVideoRenderUser, &CVideoRenderUser::PopDeInterlaceMethod>
{
};

} // namespace QuarnAV::Rec::AV::Video

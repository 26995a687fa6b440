// PopOpacity.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopOpacity to the pop record template; the opacity popped is not kept
// here.
class CPopOpacity final : public TPopRecord<CPopOpacity, CVideoRenderUser, &CVideoRenderUser::PopOpacity>
{
};

} // namespace QuarnAV::Rec::AV::Video

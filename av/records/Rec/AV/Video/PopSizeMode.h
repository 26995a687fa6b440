// PopSizeMode.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopSizeMode to the pop record template; the mode popped is not kept here.
class CPopSizeMode final : public TPopRecord<CPopSizeMode, CVideoRenderUser, &CVideoRenderUser::PopSizeMode>
{
};

} // namespace QuarnAV::Rec::AV::Video

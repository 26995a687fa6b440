// PopSizeMode.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopSizeMode final : public TPopRecord<CPopSizeMode, CVideoRenderUser, &CVideoRenderUser::PopSizeMode>
{
};

} // namespace QuarnAV::Rec::AV::Video

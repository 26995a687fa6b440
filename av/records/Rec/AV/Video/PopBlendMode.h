// PopBlendMode.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopBlendMode final : public TPopRecord<CPopBlendMode, CVideoRenderUser, &CVideoRenderUser::PopBlendMode>
{
};

} // namespace QuarnAV::Rec::AV::Video

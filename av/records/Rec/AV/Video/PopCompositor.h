// PopCompositor.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopCompositor final : public TPopRecord<CPopCompositor, CVideoRenderUser, &CVideoRenderUser::PopCompositor>
{
};

} // namespace QuarnAV::Rec::AV::Video

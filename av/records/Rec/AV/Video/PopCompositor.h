// PopCompositor.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopCompositor to the pop record template; a pop has no arguments to keep.
class CPopCompositor final : public TPopRecord<CPopCompositor, CVideoRenderUser, &CVideoRenderUser::PopCompositor>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopBlendMode.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopBlendMode to the pop record template, which leaves the class body
// empty.
class CPopBlendMode final : public TPopRecord<CPopBlendMode, CVideoRenderUser, &CVideoRenderUser::PopBlendMode>
{
};

} // namespace QuarnAV::Rec::AV::Video

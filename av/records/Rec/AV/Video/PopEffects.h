// PopEffects.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopEffects to the pop record template; unlike CPushEffects, it holds no
// tree id.
class CPopEffects final : public TPopRecord<CPopEffects, CVideoRenderUser, &CVideoRenderUser::PopEffects>
{
};

} // namespace QuarnAV::Rec::AV::Video

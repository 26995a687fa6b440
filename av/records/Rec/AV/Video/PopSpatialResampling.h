// PopSpatialResampling.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopSpatialResampling to the pop record template; the resampling code
// popped is not kept here.
class CPopSpatialResampling final : public TPopRecord<CPopSpatialResampling, CVideoRenderUser, &CVideoRenderUser::PopSpatialResampling>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopSpatialResampling.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopSpatialResampling final : public TPopRecord<CPopSpatialResampling, CVideoRenderUser, &CVideoRenderUser::PopSpatialResampling>
{
};

} // namespace QuarnAV::Rec::AV::Video

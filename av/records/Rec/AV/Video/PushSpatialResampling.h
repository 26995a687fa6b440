// PushSpatialResampling: the code of how pictures are resampled in space.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushSpatialResampling final
    : public TValueRecord<CPushSpatialResampling, CVideoRenderUser, LONG, &CVideoRenderUser::PushSpatialResampling>
{
public:
    CPushSpatialResampling() : TValueRecord(2) {}
    explicit CPushSpatialResampling(LONG value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

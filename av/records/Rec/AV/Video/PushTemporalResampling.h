// PushTemporalResampling: the code of how frames are resampled in time.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushTemporalResampling final
    : public TValueRecord<CPushTemporalResampling, CVideoRenderUser, LONG, &CVideoRenderUser::PushTemporalResampling>
{
public:
    CPushTemporalResampling() : TValueRecord(0) {}
    explicit CPushTemporalResampling(LONG value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushSamplingRate: the rate a source is sampled at, at most; -1 when none is pushed yet.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushSamplingRate final
    : public TValueRecord<CPushSamplingRate, CVideoRenderUser, double, &CVideoRenderUser::PushSamplingRate>
{
public:
    CPushSamplingRate() : TValueRecord(-1.0) {}
    explicit CPushSamplingRate(double value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushOpacity: multiplied into the opacity in force.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushOpacity final
    : public TValueRecord<CPushOpacity, CVideoRenderUser, double, &CVideoRenderUser::PushOpacity>
{
public:
    CPushOpacity() : TValueRecord(0.0) {}
    explicit CPushOpacity(double value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

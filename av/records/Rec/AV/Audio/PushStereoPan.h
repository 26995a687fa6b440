// PushStereoPan: a pan position, -1 hard left to 1 hard right.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushStereoPan final
    : public TValueRecord<CPushStereoPan, CAudioRenderUser, double, &CAudioRenderUser::PushStereoPan>
{
public:
    CPushStereoPan() : TValueRecord(0.0) {}
    explicit CPushStereoPan(double value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Audio

// PushOpacity of an effect level.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPushOpacity final
    : public TValueRecord<CPushOpacity, CVideoEffectUser, double, &CVideoEffectUser::PushOpacity>
{
public:
    // The placeholder 0.0 serves a record made before loading; Serialize then reads the recorded
    // value over it.
    CPushOpacity() : TValueRecord(0.0) {}
    explicit CPushOpacity(double opacity) : TValueRecord(opacity) {}
};

} // namespace QuarnAV::Rec::FX

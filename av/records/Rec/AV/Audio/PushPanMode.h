// PushPanMode: the pan law of the pan envelopes that follow.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushPanMode final
    : public TValueRecord<CPushPanMode, CAudioRenderUser, LONG, &CAudioRenderUser::PushPanMode>
{
public:
    CPushPanMode() : TValueRecord(0) {}
    explicit CPushPanMode(LONG value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Audio

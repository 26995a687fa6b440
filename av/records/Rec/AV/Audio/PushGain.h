// PushGain: a copy of the gain, in dB; archived in its own form.
#pragma once

#include "records/AudioRenderUser.h"
#include "engine/audio/Gain.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushGain final
    : public TValueRecord<CPushGain, CAudioRenderUser, CGain, &CAudioRenderUser::PushGain>
{
public:
    CPushGain() : TValueRecord(CGain()) {}
    explicit CPushGain(const CGain& value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Audio

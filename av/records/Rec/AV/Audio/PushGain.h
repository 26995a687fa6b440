// PushGain: a copy of the gain, in dB; archived in its own form.
#pragma once

#include "AudioRenderUser.h"
#include "Gain.h"
#include "Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushGain final
    : public TValueRecord<CPushGain, CAudioRenderUser, CGain, &CAudioRenderUser::PushGain>
{
public:
    CPushGain() : TValueRecord(CGain()) {}
    explicit CPushGain(const CGain& value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Audio

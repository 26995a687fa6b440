// PushInvert: whether the polarity flips against the one below.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPushInvert final
    : public TValueRecord<CPushInvert, CAudioRenderUser, bool, &CAudioRenderUser::PushInvert>
{
public:
    CPushInvert() : TValueRecord(false) {}
    explicit CPushInvert(bool value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Audio

// PopGain.
#pragma once

#include "AudioRenderUser.h"
#include "Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

class CPopGain final : public TPopRecord<CPopGain, CAudioRenderUser, &CAudioRenderUser::PopGain>
{
};

} // namespace QuarnAV::Rec::AV::Audio

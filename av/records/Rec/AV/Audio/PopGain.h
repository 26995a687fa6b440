// PopGain.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopGain and adds no data of its own.
class CPopGain final : public TPopRecord<CPopGain, CAudioRenderUser, &CAudioRenderUser::PopGain>
{
};

} // namespace QuarnAV::Rec::AV::Audio

// PopInvert.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopInvert, with no data of its own.
class CPopInvert final : public TPopRecord<CPopInvert, CAudioRenderUser, &CAudioRenderUser::PopInvert>
{
};

} // namespace QuarnAV::Rec::AV::Audio

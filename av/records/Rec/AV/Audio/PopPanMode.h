// PopPanMode.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopPanMode, with no data of its own.
class CPopPanMode final : public TPopRecord<CPopPanMode, CAudioRenderUser, &CAudioRenderUser::PopPanMode>
{
};

} // namespace QuarnAV::Rec::AV::Audio

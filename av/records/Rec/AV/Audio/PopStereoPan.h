// PopStereoPan.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

// Ties the shared pop record form to PopStereoPan; the pan itself is in the push record.
class CPopStereoPan final : public TPopRecord<CPopStereoPan, CAudioRenderUser, &CAudioRenderUser::PopStereoPan>
{
};

} // namespace QuarnAV::Rec::AV::Audio

// PopOpacityEnvelope.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopOpacityEnvelope final : public TPopRecord<CPopOpacityEnvelope, CVideoRenderUser, &CVideoRenderUser::PopOpacityEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

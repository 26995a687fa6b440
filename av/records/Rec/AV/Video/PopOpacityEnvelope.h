// PopOpacityEnvelope.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopOpacityEnvelope to the pop record template, apart from the plain
// opacity pop, CPopOpacity.
class CPopOpacityEnvelope final : public TPopRecord<CPopOpacityEnvelope, CVideoRenderUser, &CVideoRenderUser::PopOpacityEnvelope>
{
};

} // namespace QuarnAV::Rec::AV::Video

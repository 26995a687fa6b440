// PopTemporalResampling.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopTemporalResampling final : public TPopRecord<CPopTemporalResampling, CVideoRenderUser, &CVideoRenderUser::PopTemporalResampling>
{
};

} // namespace QuarnAV::Rec::AV::Video

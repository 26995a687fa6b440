// PopTemporalResampling.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopTemporalResampling to the pop record template; the resampling code
// popped is not kept here.
class CPopTemporalResampling final : public TPopRecord<CPopTemporalResampling, CVideoRenderUser, &CVideoRenderUser::PopTemporalResampling>
{
};

} // namespace QuarnAV::Rec::AV::Video

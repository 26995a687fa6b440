// PopSamplingRate.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopSamplingRate to the pop record template; the rate popped is not kept
// here.
class CPopSamplingRate final : public TPopRecord<CPopSamplingRate, CVideoRenderUser, &CVideoRenderUser::PopSamplingRate>
{
};

} // namespace QuarnAV::Rec::AV::Video

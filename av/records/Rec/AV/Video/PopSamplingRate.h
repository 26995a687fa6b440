// PopSamplingRate.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopSamplingRate final : public TPopRecord<CPopSamplingRate, CVideoRenderUser, &CVideoRenderUser::PopSamplingRate>
{
};

} // namespace QuarnAV::Rec::AV::Video

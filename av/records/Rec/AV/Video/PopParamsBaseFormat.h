// PopParamsBaseFormat.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPopParamsBaseFormat final : public TPopRecord<CPopParamsBaseFormat, CVideoRenderUser, &CVideoRenderUser::PopParamsBaseFormat>
{
};

} // namespace QuarnAV::Rec::AV::Video

// PopParamsBaseFormat.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Ties CVideoRenderUser::PopParamsBaseFormat to the pop record template; the format popped is not
// kept here.
class CPopParamsBaseFormat final : public TPopRecord<CPopParamsBaseFormat, CVideoRenderUser, &CVideoRenderUser::PopParamsBaseFormat>
{
};

} // namespace QuarnAV::Rec::AV::Video

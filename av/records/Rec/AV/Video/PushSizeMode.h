// PushSizeMode: how the clips that follow are fitted.
#pragma once

#include "engine/geometry/PictureGeometry.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushSizeMode final
    : public TValueRecord<CPushSizeMode, CVideoRenderUser, SizeMode, &CVideoRenderUser::PushSizeMode>
{
public:
    CPushSizeMode() : TValueRecord(SizeMode_Fit) {}
    explicit CPushSizeMode(SizeMode value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushBlendMode: how the layers that follow are blended.
#pragma once

#include "Rec/RecordForms.h"
#include "VideoRenderTypes.h"
#include "VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushBlendMode final
    : public TValueRecord<CPushBlendMode, CVideoRenderUser, BlendMode, &CVideoRenderUser::PushBlendMode>
{
public:
    CPushBlendMode() : TValueRecord(BlendMode_Normal) {}
    explicit CPushBlendMode(BlendMode value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

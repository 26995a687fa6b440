// PushBlendMode: how the layers that follow are blended.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderTypes.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushBlendMode final
    : public TValueRecord<CPushBlendMode, CVideoRenderUser, BlendMode, &CVideoRenderUser::PushBlendMode>
{
public:
    CPushBlendMode() : TValueRecord(BlendMode_Normal) {}
    explicit CPushBlendMode(BlendMode value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushParamsBaseFormat: the picture that parameter sets refer to, copied; archived in its own form without a class tag.
#pragma once

#include "engine/formats/DIBFormat.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushParamsBaseFormat final
    : public TValueRecord<CPushParamsBaseFormat, CVideoRenderUser, CDIBFormat, &CVideoRenderUser::PushParamsBaseFormat>
{
public:
    CPushParamsBaseFormat() : TValueRecord(CDIBFormat()) {}
    explicit CPushParamsBaseFormat(const CDIBFormat& value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

// PushDeInterlaceMethod: how interlaced sources are made whole.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoRenderTypes.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

// Keeps one DeInterlaceMethod by value and ties it to CVideoRenderUser::PushDeInterlaceMethod
// through the value record template.
class CPushDeInterlaceMethod final
    : public TValueRecord<CPushDeInterlaceMethod, CVideoRenderUser, DeInterlaceMethod, &CVideoRenderUser::PushDeInterlaceMethod>
{
public:
    // Gives a default-built record a defined method, DeInterlace_None, before any other is loaded.
    CPushDeInterlaceMethod() : TValueRecord(DeInterlace_None) {}
    explicit CPushDeInterlaceMethod(DeInterlaceMethod value) : TValueRecord(value) {}
};

} // namespace QuarnAV::Rec::AV::Video

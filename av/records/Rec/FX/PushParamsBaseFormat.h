// PushParamsBaseFormat of an effect level: the format, copied; archived in its own
// form without a class tag. A new record holds a 320 x 240 bottom-up 24-bit format
// of square pixels.
#pragma once

#include "engine/formats/DIBFormat.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPushParamsBaseFormat final : public TValueRecord<CPushParamsBaseFormat, CVideoEffectUser, CDIBFormat,
                                                        &CVideoEffectUser::PushParamsBaseFormat>
{
public:
    CPushParamsBaseFormat() : TValueRecord(CDIBFormat()) {}
    explicit CPushParamsBaseFormat(const CDIBFormat& format) : TValueRecord(format) {}
};

} // namespace QuarnAV::Rec::FX

// PushClipRange: the range, copied with its end flags. The archive holds its ends
// only, so a range read back has the flags of a default range.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/RenderUser.h"
#include "engine/time/TRange.h"

namespace QuarnAV::Rec::AV {

class CPushClipRange final
    : public TValueRecord<CPushClipRange, CRenderUser, CTRange, &CRenderUser::PushClipRange>
{
public:
    CPushClipRange() : TValueRecord(CTRange()) {}
    explicit CPushClipRange(const CTRange& range) : TValueRecord(range) {}
};

} // namespace QuarnAV::Rec::AV

// PopParamsBaseFormat of an effect level.
#pragma once

#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CPopParamsBaseFormat final
    : public TPopRecord<CPopParamsBaseFormat, CVideoEffectUser, &CVideoEffectUser::PopParamsBaseFormat>
{
};

} // namespace QuarnAV::Rec::FX

// The operation a parameter set makes for the procedural commands, held by a
// pointer that owns its reference.
#pragma once

#include "records/Params.h"
#include "records/ParamsTarget.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Video {

// Null when the set makes none, or one of another kind (which is freed).
template <class Op>
Kernel::CPtr<Op> MakeOperation(const CParams& params)
{
    Kernel::CPtr<CParamsTarget> made(params.CreateTarget());
    return Kernel::CPtr<Op>(dynamic_cast<Op*>(made.Get()));
}

} // namespace QuarnAV::Cmd::Video

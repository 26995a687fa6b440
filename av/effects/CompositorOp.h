// The operation a transition's parameter set configures.
#pragma once

#include "records/ParamsTarget.h"

namespace QuarnAV {

class CCompositorOp : public CParamsTarget
{
public:
    ~CCompositorOp() override = default;

protected:
    CCompositorOp() = default;
};

} // namespace QuarnAV

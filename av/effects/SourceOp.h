// The operation a procedural source's parameter set configures.
#pragma once

#include "records/ParamsTarget.h"

namespace QuarnAV {

class CSourceOp : public CParamsTarget
{
public:
    ~CSourceOp() override = default;

protected:
    CSourceOp() = default;
};

} // namespace QuarnAV

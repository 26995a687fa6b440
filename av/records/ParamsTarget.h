// The operation that a kind of parameter set configures: the set makes it and
// copies its values into it. The operations themselves belong to the effects.
#pragma once

#include <Kernel/RefCount.h>

namespace QuarnAV {

class CParamsTarget : public Kernel::CRefCount
{
public:
    ~CParamsTarget() override = default;

protected:
    CParamsTarget() = default;
};

} // namespace QuarnAV

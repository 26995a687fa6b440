// The operation an effect's parameter set configures; each effect supplies its own.
#pragma once

#include "records/ParamsTarget.h"

namespace QuarnAV {

class CEffectOp : public CParamsTarget
{
public:
    ~CEffectOp() override = default;

protected:
    CEffectOp() = default;
};

} // namespace QuarnAV

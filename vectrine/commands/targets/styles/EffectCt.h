// CEffectCt: the command target of curve conversion and the per-object
// effects. It is made for every view in its place of the registration order;
// its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CEffectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEffectCt)
public:
    CEffectCt() = default;
};

// CHelpCt: the command target of help and the product-update check. It is made
// for every view in its place of the registration order; its commands arrive
// with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CHelpCt : public CBaseCt
{
    DECLARE_DYNAMIC(CHelpCt)
public:
    CHelpCt() = default;
};

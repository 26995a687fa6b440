// CShadowCt: the command target of the shadow context toolbar. It is made for
// every view in its place of the registration order; its commands arrive with
// the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CShadowCt : public CBaseCt
{
    DECLARE_DYNAMIC(CShadowCt)
public:
    CShadowCt() = default;
};

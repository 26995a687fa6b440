// CCurveEditCt: the command target of the nodes of the selected curves. It is
// made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CCurveEditCt : public CBaseCt
{
    DECLARE_DYNAMIC(CCurveEditCt)
public:
    CCurveEditCt() = default;
};

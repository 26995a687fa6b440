// CFillsCT: the command target of fills of the selection and the fill pane's
// requests. It is made for every view in its place of the registration order;
// its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CFillsCT : public CBaseCt
{
    DECLARE_DYNAMIC(CFillsCT)
public:
    CFillsCT() = default;
};

// CPrintCt: the command target of printing and print preview. It is made for
// every view in its place of the registration order; its commands arrive with
// the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CPrintCt : public CBaseCt
{
    DECLARE_DYNAMIC(CPrintCt)
public:
    CPrintCt() = default;
};

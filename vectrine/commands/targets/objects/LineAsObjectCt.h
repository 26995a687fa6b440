// CLineAsObjectCt: the command target of detaching a line as an object of its
// own. It is made for every view in its place of the registration order; its
// commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CLineAsObjectCt : public CBaseCt
{
    DECLARE_DYNAMIC(CLineAsObjectCt)
public:
    CLineAsObjectCt() = default;
};

// CDatabaseCt: the command target of the field and record database. It is made
// for every view in its place of the registration order; its commands arrive
// with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CDatabaseCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDatabaseCt)
public:
    CDatabaseCt() = default;
};

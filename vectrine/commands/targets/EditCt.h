// CEditCt: the command target of the Edit menu's clipboard, duplicate and
// select commands. It is made for every view in its place of the registration
// order; its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CEditCt : public CBaseCt
{
    DECLARE_DYNAMIC(CEditCt)
public:
    CEditCt() = default;
};

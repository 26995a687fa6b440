// CPageCt: the command target of the Page menu: inserting, removing and
// arranging pages and page setup. It is made for every view in its place of
// the registration order; its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CPageCt : public CBaseCt
{
    DECLARE_DYNAMIC(CPageCt)
public:
    CPageCt() = default;
};

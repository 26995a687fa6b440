// CDockTabCt: the command target of the studio tabs and their workspaces. It
// is made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CDockTabCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDockTabCt)
public:
    CDockTabCt() = default;
};

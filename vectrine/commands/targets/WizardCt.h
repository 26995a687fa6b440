// CWizardCt: the command target of the wizards started from the menus. It is
// made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CWizardCt : public CBaseCt
{
    DECLARE_DYNAMIC(CWizardCt)
public:
    CWizardCt() = default;
};

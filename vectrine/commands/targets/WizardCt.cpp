#include "commands/targets/WizardCt.h"

IMPLEMENT_DYNAMIC(CWizardCt, CBaseCt)

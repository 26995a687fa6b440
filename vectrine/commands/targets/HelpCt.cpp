#include "commands/targets/HelpCt.h"

IMPLEMENT_DYNAMIC(CHelpCt, CBaseCt)

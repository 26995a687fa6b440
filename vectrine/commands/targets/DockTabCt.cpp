#include "commands/targets/DockTabCt.h"

IMPLEMENT_DYNAMIC(CDockTabCt, CBaseCt)

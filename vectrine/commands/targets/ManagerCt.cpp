#include "commands/targets/ManagerCt.h"

IMPLEMENT_DYNAMIC(CManagerCt, CBaseCt)

#include "commands/targets/BaseCt.h"

IMPLEMENT_DYNAMIC(CBaseCt, CCmdTarget)

#include "commands/targets/EditCt.h"

IMPLEMENT_DYNAMIC(CEditCt, CBaseCt)

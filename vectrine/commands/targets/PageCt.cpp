#include "commands/targets/PageCt.h"

IMPLEMENT_DYNAMIC(CPageCt, CBaseCt)

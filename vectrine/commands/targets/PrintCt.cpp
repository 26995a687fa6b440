#include "commands/targets/PrintCt.h"

IMPLEMENT_DYNAMIC(CPrintCt, CBaseCt)

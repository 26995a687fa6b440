#include "commands/targets/styles/FillsCT.h"

IMPLEMENT_DYNAMIC(CFillsCT, CBaseCt)

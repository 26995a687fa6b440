#include "commands/targets/objects/LineAsObjectCt.h"

IMPLEMENT_DYNAMIC(CLineAsObjectCt, CBaseCt)

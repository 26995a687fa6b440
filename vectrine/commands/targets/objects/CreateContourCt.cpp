#include "commands/targets/objects/CreateContourCt.h"

IMPLEMENT_DYNAMIC(CCreateContourCt, CBaseCt)

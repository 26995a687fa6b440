#include "commands/targets/objects/CurveEditCt.h"

IMPLEMENT_DYNAMIC(CCurveEditCt, CBaseCt)

#include "commands/targets/objects/QuickShapeCt.h"

IMPLEMENT_DYNAMIC(CQuickShapeCt, CBaseCt)

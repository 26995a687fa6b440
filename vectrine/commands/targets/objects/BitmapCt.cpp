#include "commands/targets/objects/BitmapCt.h"

IMPLEMENT_DYNAMIC(CBitmapCt, CBaseCt)

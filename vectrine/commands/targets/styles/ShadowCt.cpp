#include "commands/targets/styles/ShadowCt.h"

IMPLEMENT_DYNAMIC(CShadowCt, CBaseCt)

#include "commands/targets/styles/EffectCt.h"

IMPLEMENT_DYNAMIC(CEffectCt, CBaseCt)

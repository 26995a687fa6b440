/*
 * Registers CEffectCt with MFC's runtime class information, with CBaseCt as base.
 */
#include "commands/targets/EffectCt.h"

IMPLEMENT_DYNAMIC(CEffectCt, CBaseCt)

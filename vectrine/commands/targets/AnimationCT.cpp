/*
 * Supplies the run-time class data by which MFC identifies CAnimationCT.
 */
#include "commands/targets/AnimationCT.h"

IMPLEMENT_DYNAMIC(CAnimationCT, CBaseCt)

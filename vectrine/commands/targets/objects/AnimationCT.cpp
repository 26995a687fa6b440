#include "commands/targets/objects/AnimationCT.h"

IMPLEMENT_DYNAMIC(CAnimationCT, CBaseCt)

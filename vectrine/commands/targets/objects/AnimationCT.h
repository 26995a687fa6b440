// CAnimationCT: the command target of the frames of an animation. It is made
// for every view in its place of the registration order; its commands arrive
// with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CAnimationCT : public CBaseCt
{
    DECLARE_DYNAMIC(CAnimationCT)
public:
    CAnimationCT() = default;
};

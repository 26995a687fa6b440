// CCreateContourCt: the command target of contours made from the selection. It
// is made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CCreateContourCt : public CBaseCt
{
    DECLARE_DYNAMIC(CCreateContourCt)
public:
    CCreateContourCt() = default;
};

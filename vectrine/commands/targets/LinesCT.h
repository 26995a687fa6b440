// CLinesCT: the command target of line styles, line ends and stroke brushes.
// It is made for every view in its place of the registration order; its
// commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CLinesCT : public CBaseCt
{
    DECLARE_DYNAMIC(CLinesCT)
public:
    CLinesCT() = default;
};

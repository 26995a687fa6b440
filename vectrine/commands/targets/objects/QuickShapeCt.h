// CQuickShapeCt: the command target of the QuickShape context toolbar. It is
// made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CQuickShapeCt : public CBaseCt
{
    DECLARE_DYNAMIC(CQuickShapeCt)
public:
    CQuickShapeCt() = default;
};

// CBitmapCt: the command target of pictures and their image adjustments. It is
// made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CBitmapCt : public CBaseCt
{
    DECLARE_DYNAMIC(CBitmapCt)
public:
    CBitmapCt() = default;
};

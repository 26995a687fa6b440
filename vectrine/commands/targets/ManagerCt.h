// CManagerCt: the command target of the managers (bitmaps, fonts, colours) of
// the document. It is made for every view in its place of the registration
// order; its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CManagerCt : public CBaseCt
{
    DECLARE_DYNAMIC(CManagerCt)
public:
    CManagerCt() = default;
};

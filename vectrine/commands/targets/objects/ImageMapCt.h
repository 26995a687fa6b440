// CImageMapCt: the command target of the hotspots of the web layer. It is made
// for every view in its place of the registration order; its commands arrive
// with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CImageMapCt : public CBaseCt
{
    DECLARE_DYNAMIC(CImageMapCt)
public:
    CImageMapCt() = default;
};

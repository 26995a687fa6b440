// CImageSliceCt: the command target of the image slices of the web layer. It
// is made for every view in its place of the registration order; its commands
// arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CImageSliceCt : public CBaseCt
{
    DECLARE_DYNAMIC(CImageSliceCt)
public:
    CImageSliceCt() = default;
};

// CTransCT: the command target of transparency of the selection and the
// transparency pane's requests. It is made for every view in its place of the
// registration order; its commands arrive with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CTransCT : public CBaseCt
{
    DECLARE_DYNAMIC(CTransCT)
public:
    CTransCT() = default;
};

// CTextCt: the command target of text editing and text attributes. It is made
// for every view in its place of the registration order; its commands arrive
// with the work on that family.
#pragma once

#include "commands/targets/BaseCt.h"

class CTextCt : public CBaseCt
{
    DECLARE_DYNAMIC(CTextCt)
public:
    CTextCt() = default;
};

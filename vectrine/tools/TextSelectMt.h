// CTextSelectMt: the pointer tool of text objects, which also edits their
// characters' offsets and angles.
#pragma once

#include "tools/SelectMt.h"

class CTextSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CTextSelectMt)
public:
    CTextSelectMt() = default;
};

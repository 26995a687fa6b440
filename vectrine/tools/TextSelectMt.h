// CTextSelectMt: the pointer tool of artistic and curve text; its context
// toolbar offers the text formatting controls.
#pragma once

#include "tools/SelectMt.h"

class CTextSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CTextSelectMt)
public:
    CTextSelectMt() = default;

    void FillContextToolbarIds() override;
    // Font, point size, bold, italic, underline and the four alignments, as
    // the text tool also offers them.
    static void FillTextIds(std::vector<UINT>& ids);
};

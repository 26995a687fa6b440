// CPanMt: drags the drawing about in the window. The pan itself is the tool
// base's middle-button pan, here on the left button.
#pragma once

#include "tools/BaseMt.h"

class CPanMt : public CBaseMt
{
    DECLARE_DYNCREATE(CPanMt)
public:
    CPanMt() = default;

    void OnPress(UINT flags, const CPoint& layout) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
};

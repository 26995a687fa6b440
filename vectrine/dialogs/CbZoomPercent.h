// The zoom box of the story editor's bar: the usual percentages, a zoom
// shown by its list entry or as text, and never overwritten while the user
// types in it.
#pragma once

#include "dialogs/controls/CbBar.h"

class CCbZoomPercent : public CCbBar
{
    DECLARE_DYNAMIC(CCbZoomPercent)
public:
    CCbZoomPercent() : CCbBar(0) {}

    // 65 pixels wide at the point, with a list 200 high, in the bars' font.
    BOOL Create(UINT id, CWnd* pParent, CPoint at);
    void FillList();
    void SetZoom(int percent);
    // The shown text read as a percentage, rounded half away from zero.
    bool GetZoom(int& percent) const;
};

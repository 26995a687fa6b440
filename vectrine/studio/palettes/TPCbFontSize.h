// CTPCbFontSize: the font-size combo box of toolbars: the usual sizes in
// points, a size shown for the selection (or none for a mixed one), and the
// typed size read back in document units.
#pragma once

#include "studio/palettes/TPComboBox.h"

class CTPCbFontSize : public CTPComboBox
{
    DECLARE_DYNAMIC(CTPCbFontSize)
public:
    explicit CTPCbFontSize(int hostKind) : CTPComboBox(hostKind) {}

    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);
    void FillSizes();
    // Nothing while the user types; valid false (a mixed selection) clears it.
    void SetPointSize(long size, bool valid);
    // False for text that is no size of at least one document unit and below
    // 100,000 points; size stays as it was then.
    bool GetPointSize(long& size) const;
};

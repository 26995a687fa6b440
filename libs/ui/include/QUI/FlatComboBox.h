// The combo box of toolbars: a drop-down combo box drawn without a raised
// border, as the bars' other controls are.
#pragma once

#include <afxwin.h>

class QUIFlatComboBox : public CComboBox
{
    DECLARE_DYNAMIC(QUIFlatComboBox)
public:
    QUIFlatComboBox() = default;

protected:
    // A list item of an owner-drawn box: its text on one line, vertically
    // centred, in the font given (the box's when null), on the highlight when
    // selected, grey when the box is disabled. The field of an editable box
    // is left to its edit control.
    void DrawItemText(LPDRAWITEMSTRUCT pItem, CFont* pFont);
};

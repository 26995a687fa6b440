// The combo box of toolbars: a drop-down combo box drawn without a raised
// border, as the bars' other controls are.
#pragma once

#include <afxwin.h>

class QUIFlatComboBox : public CComboBox
{
    DECLARE_DYNAMIC(QUIFlatComboBox)
public:
    QUIFlatComboBox() = default;
};

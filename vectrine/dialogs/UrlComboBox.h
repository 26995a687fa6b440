// A combo box for a web address that offers the addresses typed before (in
// any URL box, in this run or an earlier one) and remembers a new one when
// the focus leaves it.
#pragma once

#include <afxwin.h>

class CUrlComboBox : public CComboBox
{
public:
    CUrlComboBox() = default;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnKillFocus();
    DECLARE_MESSAGE_MAP()
};

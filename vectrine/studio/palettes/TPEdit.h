// CTPEdit: an edit field of the tab-palette controls; it knows its host
// kind like the combo boxes and keeps the system font.
#pragma once

#include "studio/palettes/TPCtrl.h"

#include <afxwin.h>

class CTPEdit : public CEdit, public CTPCtrl
{
    DECLARE_DYNAMIC(CTPEdit)
public:
    explicit CTPEdit(int hostKind) : CTPCtrl(hostKind, this) {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};

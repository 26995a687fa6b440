// CImageMapPropertiesDlg: the link and the text of a hotspot.
#pragma once

#include <afxwin.h>

class CImageMapPropertiesDlg : public CDialog
{
public:
    explicit CImageMapPropertiesDlg(CWnd* pParent = nullptr);

    CString m_link;
    CString m_text;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

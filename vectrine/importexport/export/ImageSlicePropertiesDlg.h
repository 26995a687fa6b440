// CImageSlicePropertiesDlg: the link and text of an image slice and which
// rollover states its web page carries.
#pragma once

#include <afxwin.h>

class CImageSlicePropertiesDlg : public CDialog
{
public:
    // State bits: normal always, then over, down, and down with over.
    enum { StateNormal = 1, StateOver = 2, StateDown = 4, StateDownOver = 8 };

    explicit CImageSlicePropertiesDlg(CWnd* pParent = nullptr);

    void SetStates(int mask);
    // Normal, plus the states ticked.
    int GetStates() const;

    bool m_over { false };
    bool m_down { false };
    bool m_downOver { false };
    int m_initialState { 0 };  // 0 normal, 1 down
    CString m_link;
    CString m_text;
    bool m_allowOver { true };
    bool m_allowDown { true };
    bool m_allowDownOver { true };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDown();
    DECLARE_MESSAGE_MAP()

private:
    void TakeControls();
    void UpdateEnabling();
};

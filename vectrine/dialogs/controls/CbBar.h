// The base of the combo boxes hosted in the program's bars: it keeps the
// bars' font when the system's settings change, and shows a value by
// selecting its list entry or, when there is none, as its text.
#pragma once

#include <afxwin.h>

// Sent by the main frame to all its descendants when the system's fonts,
// colours or settings change.
#define WM_VN_REFRESHFONT (WM_APP + 0x641)

class CCbBar : public CComboBox
{
    DECLARE_DYNAMIC(CCbBar)
public:
    explicit CCbBar(int hostMode = 0) : m_nHostMode(hostMode) {}

    void SelectOrSetText(LPCTSTR text, bool exact);

protected:
    afx_msg LRESULT OnRefreshFont(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strLastText;
    int m_nHostMode { 0 };
};

// CDLTimeDlg: how long a file of the current preview's size takes to
// download at a choice of connection speeds.
#pragma once

#include <afxwin.h>

class CDLTimeDlg : public CDialog
{
public:
    static constexpr int kSpeedCount = 7;

    explicit CDLTimeDlg(int fileBytes, CWnd* pParent = nullptr);

    // "%.1f KB" below a megabyte, else "%.1f MB".
    static CString SizeText(int fileBytes);
    // Hours, minutes and seconds pieces ("1 Hour 6 min 40 sec. "), or
    // "Less than 1 sec.".
    static CString TimeText(int seconds);
    // Whole seconds at the speed of the entry (kilobits per second).
    static int Seconds(int fileBytes, int speedEntry);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSpeedChange();
    DECLARE_MESSAGE_MAP()

private:
    int m_fileBytes;
};

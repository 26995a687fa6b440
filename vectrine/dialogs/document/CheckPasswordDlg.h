// Password: asks for the password of a protected file, naming the file by
// its title in double quotes ("This File" without a name). The password
// leaves the dialog only through TakePassword; the dialog's copy and the
// edit's text are overwritten when the dialog ends and when it goes.
#pragma once

#include "dialogs/AnsweredDialog.h"

class CheckPasswordDlg : public CAnsweredDialog
{
public:
    CheckPasswordDlg(const CString& fileName, CWnd* pParent = nullptr);
    ~CheckPasswordDlg() override;

    // The password typed, moved out: the dialog keeps no copy.
    CString TakePassword();
    // Overwrites the string's characters before emptying it.
    static void Wipe(CString& text);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strFileName;
    CString m_strPassword;
};

/*
 * Shows a prompt that names the file and carries the typed password from the edit control to the
 * caller. DDX fills m_strPassword, and TakePassword hands it over once and wipes the member. The
 * destructor wipes whatever was not taken.
 */
#include "dialogs/document/CheckPasswordDlg.h"

#include "Vectrine/ObjectDialogsRes.h"

#include <Common/FileName.h>
#include <Common/ResString.h>

BEGIN_MESSAGE_MAP(CheckPasswordDlg, CAnsweredDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CheckPasswordDlg::CheckPasswordDlg(const CString& fileName, CWnd* pParent)
    : CAnsweredDialog(IDD_CHECK_PASSWORD, pParent), m_strFileName(fileName)
{
}

CheckPasswordDlg::~CheckPasswordDlg() { Wipe(m_strPassword); }

void CheckPasswordDlg::Wipe(CString& text)
{
    if (text.IsEmpty())
        return;
    const int length = text.GetLength();
    wchar_t* buffer = text.GetBuffer(length);
    // Volatile writes: the compiler keeps them although the buffer is
    // emptied right after.
    volatile wchar_t* characters = buffer;
    for (int i = 0; i < length; ++i)
        characters[i] = 0;
    text.ReleaseBuffer(0);
    text.Empty();
}

CString CheckPasswordDlg::TakePassword()
{
    // Copied before the wipe. GetBuffer in Wipe gives a shared string its own buffer, so the zeros
    // do not reach the returned text.
    CString password = m_strPassword;
    Wipe(m_strPassword);
    return password;
}

BOOL CheckPasswordDlg::OnInitDialog()
{
    CString name;
    if (m_strFileName.IsEmpty())
        name = QCResString(IDS_PASSWORD_THIS_FILE);
    else
        name = L"\"" + QCFileName::GetTitle(m_strFileName) + L"\"";
    CString prompt;
    prompt.Format(QCResString(IDS_PASSWORD_PROMPT), name.GetString());
    SetDlgItemText(IDC_PASSWORD_PROMPT, prompt);
    return CAnsweredDialog::OnInitDialog();
}

void CheckPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the edit control can
// still be written to here.
void CheckPasswordDlg::OnDestroy()
{
    // The edit's text goes with the dialog: overwritten first.
    if (CWnd* pEdit = GetDlgItem(IDC_PASSWORD)) {
        const int length = pEdit->GetWindowTextLength();
        if (length > 0)
            pEdit->SetWindowText(CString(L'*', length));
        pEdit->SetWindowText(L"");
    }
    CAnsweredDialog::OnDestroy();
}

/*
 * Fills a one-line name dialog, keeps OK disabled while the line is empty, and checks the text
 * when OK is pressed. The constructor's two mode flags choose the captions unless the caller gave
 * a title. m_name holds the proposed name at first and is replaced once the checks in OnOK have
 * passed, so after a refusal or a cancel it is still the old one.
 */
#include "studio/panes/PortfolioCategoryDlg.h"

#include "studio/frame/CollectionNames.h"

#include "Vectrine/StudioCollectionsRes.h"

#include <Common/ResString.h>

BEGIN_MESSAGE_MAP(PortfolioCategoryDlg, CAnsweredDialog)
    ON_EN_CHANGE(IDC_PORTFOLIO_NAME, &PortfolioCategoryDlg::OnNameChanged)
END_MESSAGE_MAP()

PortfolioCategoryDlg::PortfolioCategoryDlg(const CString& name, const CString& folder, bool renameMode, bool folderMode,
                                           const CString& title, const CString& label, CWnd* pParent)
    : CAnsweredDialog(IDD_PORTFOLIO_NAME, pParent), m_folder(folder), m_name(name), m_renameMode(renameMode),
      m_folderMode(folderMode), m_title(title), m_label(label)
{
}

void PortfolioCategoryDlg::OnControlsReady()
{
    if (!m_title.IsEmpty()) {
        SetWindowText(m_title);
        SetDlgItemText(IDC_PORTFOLIO_NAME_LABEL, m_label);
    } else if (m_folderMode) {
        SetWindowText(QCResString(m_renameMode ? IDS_RENAME_FOLDER : IDS_ADD_FOLDER));
        SetDlgItemText(IDC_PORTFOLIO_NAME_LABEL, QCResString(IDS_FOLDER_NAME));
    } else {
        SetWindowText(QCResString(m_renameMode ? IDS_RENAME_CATEGORY : IDS_ADD_CATEGORY));
        SetDlgItemText(IDC_PORTFOLIO_NAME_LABEL, QCResString(IDS_CATEGORY_NAME));
    }
    SetDlgItemText(IDC_PORTFOLIO_NAME, m_name);
    if (CWnd* pEdit = GetDlgItem(IDC_PORTFOLIO_NAME)) {
        pEdit->SendMessage(EM_SETSEL, 0, -1);
        pEdit->SetFocus();
    }
    // Sets OK for the initial text, so adding with an empty name starts with the button disabled.
    OnNameChanged();
}

void PortfolioCategoryDlg::OnNameChanged()
{
    CWnd* pEdit = GetDlgItem(IDC_PORTFOLIO_NAME);
    if (CWnd* pOk = GetDlgItem(IDOK); pOk != nullptr && pEdit != nullptr)
        pOk->EnableWindow(pEdit->GetWindowTextLength() > 0);
}

void PortfolioCategoryDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_PORTFOLIO_NAME, text);
    // The extension is passed along for a category because its file carries it, while a folder is
    // named by the bare text.
    const CollectionNameProblem problem = CheckCollectionName(text, m_folderMode ? L"" : L".vnd");
    if (problem != CollectionNameProblem::None) {
        CString message;
        message.Format(QCResString(CollectionNameMessage(problem)), kCollectionNameForbidden);
        AfxMessageBox(message);
        return;
    }
    // This comes before the file check, which would find the category's own file and refuse the
    // unchanged name.
    if (m_renameMode && text == m_name) {
        EndDialog(IDOK);
        return;
    }
    // A category of that name in the folder, whether a folder or a category is named.
    CFileStatus status;
    if (CFile::GetStatus(m_folder + text + L".vnd", status)) {
        AfxMessageBox(IDS_CATEGORY_EXISTS, MB_OK, static_cast<UINT>(-1));
        return;
    }
    m_name = text;
    EndDialog(IDOK);
}

/*
 * Wraps the common file dialog. The setters collect title, filter, extension and starting place in
 * members, and DoModal points the dialog's structure at them just before it opens, so they must be
 * called first. While it is open, OnTypeChange rewrites the typed name for the new type and, when
 * saving, moves between the templates folder and the one the user came from, which m_savedFolder
 * remembers.
 */
#include "dialogs/files/SaveDlg.h"

#include "dialogs/files/OpenDlg.h"

#include <Common/FileName.h>

#include <cwchar>

CSaveDlg::CSaveDlg(BOOL bOpenFileDialog)
    : CFileDialog(bOpenFileDialog, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr)
{
}

void CSaveDlg::SetTitle(const CString& title) { m_strTitle = title; }

void CSaveDlg::AddFilter(const CString& description, const CString& pattern, bool select)
{
    m_filterParts.push_back(description);
    m_filterParts.push_back(pattern);
    // The index counts pairs from 1, taken after both parts are added: the third pair gives 6 / 2
    // = 3. 0 means none chosen yet, so a later select is ignored.
    if (select && m_nSelectedFilter == 0)
        m_nSelectedFilter = static_cast<DWORD>(m_filterParts.size() / 2);
}

void CSaveDlg::SetDefaultExtension(const CString& extension)
{
    m_strDefExt = extension;
    // Points into the member's buffer, so it is set anew whenever the member changes.
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

void CSaveDlg::SetInitialFolder(const CString& folder)
{
    m_strFolder = folder.GetLength() < MAX_PATH ? folder : CString();
}

void CSaveDlg::SetInitialName(const CString& name)
{
    m_szFileName[0] = 0;
    if (name.GetLength() < MAX_PATH)
        wcsncpy(m_szFileName, name, MAX_PATH - 1);
}

INT_PTR CSaveDlg::DoModal()
{
    // Each part ends with a terminator and the list with another.
    m_filterText.clear();
    for (const CString& part : m_filterParts) {
        m_filterText.insert(m_filterText.end(), part.GetString(), part.GetString() + part.GetLength());
        m_filterText.push_back(0);
    }
    m_filterText.push_back(0);
    // Taken after the last push_back, since growth can move the buffer. One pair "Drawing" and
    // "*.vnd" becomes both texts, each with its terminator, and a final extra one.
    m_ofn.lpstrFilter = m_filterParts.empty() ? nullptr : m_filterText.data();
    m_ofn.nFilterIndex = m_nSelectedFilter != 0 ? m_nSelectedFilter : 1;
    m_ofn.lpstrTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetString();
    m_ofn.lpstrInitialDir = m_strFolder.IsEmpty() ? nullptr : m_strFolder.GetString();
    return CFileDialog::DoModal();
}

CString CSaveDlg::GetDefaultExtension(int nType) const { return COpenDlg::GetDefaultExtension(m_ofn.lpstrFilter, nType); }

void CSaveDlg::OnTypeChange()
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return;
    // The name and type controls belong to the parent window, not to m_hWnd. The name control is
    // tried under two ids.
    CWnd* pFrame = CWnd::FromHandle(::GetParent(m_hWnd));
    UpdateData(TRUE);
    HWND name = ::GetDlgItem(pFrame->GetSafeHwnd(), 1148);
    if (name == nullptr)
        name = ::GetDlgItem(pFrame->GetSafeHwnd(), 1152);
    HWND combo = ::GetDlgItem(pFrame->GetSafeHwnd(), 1136);
    const int type = combo ? static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
    if (name == nullptr)
        return;
    CString typed;
    const int length = ::GetWindowTextLengthW(name);
    ::GetWindowTextW(name, typed.GetBuffer(length + 1), length + 1);
    typed.ReleaseBuffer();
    const int dot = typed.ReverseFind(L'.');
    // Only the last extension goes: "plan.v2.vnd" becomes "plan.v2" before the new one is added.
    if (dot >= 0)
        typed.Truncate(dot);
    const CString extension = GetDefaultExtension(type);
    if (extension != L".")
        typed += extension;
    ::SetWindowTextW(name, typed);

    if (m_bOpenFileDialog)
        return;
    const bool isTemplates = QCFileName::GetExt(typed).CompareNoCase(GetTemplatesExtension()) == 0;
    if (isTemplates && m_savedFolder.IsEmpty()) {
        // The folder is read before browsing changes it, and kept only if the move worked; a
        // non-empty m_savedFolder therefore means the dialog was sent to the templates.
        const CString current = GetFolderPath();
        if (BrowseFileDialogTo(pFrame, GetTemplatesFolder()))
            m_savedFolder = current;
    } else if (!isTemplates && !m_savedFolder.IsEmpty()) {
        const CString current = GetFolderPath();
        // If the user has since browsed elsewhere, that folder wins over the remembered one.
        // Emptying it afterwards lets the next switch to templates record a new folder.
        if (current.CompareNoCase(GetTemplatesFolder()) != 0)
            m_savedFolder = current;
        BrowseFileDialogTo(pFrame, m_savedFolder);
        m_savedFolder.Empty();
    }
}

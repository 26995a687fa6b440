// CFileDialog over GetOpenFileName / GetSaveFileName. The object is
// attached to the dialog's hook child while the dialog shows, so its
// handlers hear the dialog's notifications and ask it about the selection.
#include "afxdlgs.h"

// Runs the system open and save dialogs and turns their results into paths. The constructor points
// m_ofn at the object's own buffers; DoModal leaves the object in a thread-local slot, and
// HookProc takes it from there at WM_INITDIALOG and subclasses the hook child. From then on
// OnNotify turns CDN_ codes into virtual calls. The path getters ask the dialog while its window
// exists and otherwise read the result buffer, which holds one full path or a folder followed by
// names.
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

// The object whose dialog is being made on this thread.
thread_local CFileDialog *t_pendingDialog = nullptr;

// The larger index wins, so "C:\a/b.txt" gives 4; a path with neither separator gives -1.
int LastSeparator(const CString &path)
{
    return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
}

CString JoinPath(const CString &folder, const CString &name)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'\\' || folder[folder.GetLength() - 1] == L'/')
        return folder + name;
    return folder + L'\\' + name;
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd *pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = 64;
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName)
        wcsncpy(m_szFileName, lpszFileName, MAX_PATH - 1);
    if (lpszFilter) {
        // "name|pattern|...||": the bars become the terminators the dialog reads.
        m_strFilter = lpszFilter;
        m_filterChars.assign(m_strFilter.GetString(), m_strFilter.GetString() + m_strFilter.GetLength());
        // Two zeros end the list even if the closing bars are left out: "Text|*.txt" becomes Text,
        // zero, *.txt, zero, zero.
        m_filterChars.push_back(0);
        m_filterChars.push_back(0);
        for (wchar_t &c : m_filterChars)
            if (c == L'|')
                c = 0;
        m_ofn.lpstrFilter = m_filterChars.data();
    }
}

INT_PTR CFileDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    m_ofn.hwndOwner = OwnerHwnd();
    // HookProc is what takes the pointer out, so it is set only while that hook is in use.
    if (m_ofn.Flags & OFN_ENABLEHOOK && m_ofn.lpfnHook == &CFileDialog::HookProc)
        t_pendingDialog = this;
    const BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // Cleared here too, in case the dialog failed before HookProc ran.
    t_pendingDialog = nullptr;
    // A handle left from the destroyed dialog would make the next DoModal return -1.
    if (m_hWnd && !::IsWindow(m_hWnd))
        Detach();
    return bResult ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return 0;
    CFileDialog *pDialog = t_pendingDialog;
    // Taken once, so another WM_INITDIALOG on this thread can't pick up the same object.
    t_pendingDialog = nullptr;
    if (!pDialog || pDialog->m_hWnd || !pDialog->SubclassWindow(hWnd))
        return TRUE;
    pDialog->PreInitDialog();
    return pDialog->OnInitDialog();
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    const auto *notify = reinterpret_cast<const OFNOTIFYW *>(lParam);
    if (!notify)
        return FALSE;
    switch (notify->hdr.code) {
    case CDN_INITDONE: OnInitDone(); return TRUE;
    case CDN_SELCHANGE: OnFileNameChange(); return TRUE;
    case CDN_FOLDERCHANGE: OnFolderChange(); return TRUE;
    case CDN_TYPECHANGE: OnTypeChange(); return TRUE;
    // The dialog reads the answer from DWLP_MSGRESULT, so it is stored there as well as in
    // pResult.
    case CDN_SHAREVIOLATION:
        *pResult = OnShareViolation(notify->pszFile);
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, *pResult);
        return TRUE;
    case CDN_FILEOK:
        *pResult = OnFileNameOK();
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, *pResult);
        return TRUE;
    default: return CCommonDialog::OnNotify(wParam, lParam, pResult);
    }
}

// FALSE accepts the name and lets the dialog close; an override that returns nonzero keeps it
// open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
// 0 is OFN_SHAREWARN, which leaves the usual warning to the dialog.
UINT CFileDialog::OnShareViolation(LPCTSTR) { return 0; }

// A CDM_ question to the showing dialog (the hook child's parent).
CString CFileDialog::AskDialog(UINT message) const
{
    HWND hWndDialog = ::GetParent(m_hWnd);
    // The first send has no buffer and asks for the length, terminator included, so 1 means empty
    // text and a negative value a failure.
    const int nLength = static_cast<int>(::SendMessageW(hWndDialog, message, 0, 0));
    if (nLength <= 1)
        return CString();
    CString text;
    ::SendMessageW(hWndDialog, message, static_cast<WPARAM>(nLength), reinterpret_cast<LPARAM>(text.GetBuffer(nLength)));
    text.ReleaseBuffer();
    return text;
}

CString CFileDialog::GetPathName() const
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return AskDialog(CDM_GETFILEPATH);
    // With several files the buffer starts with the folder alone, so the first full path has to be
    // joined by GetNextPathName.
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
        POSITION pos = GetStartPosition();
        return pos ? GetNextPathName(pos) : CString();
    }
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return AskDialog(CDM_GETSPEC);
    const CString path = GetPathName();
    // Without a separator LastSeparator gives -1, and Mid(0) keeps the whole text.
    return path.Mid(LastSeparator(path) + 1);
}

CString CFileDialog::GetFileExt() const
{
    // Starts from the name, so a dot in a folder doesn't count: a closed dialog's "C:\v1.2\notes"
    // has no extension.
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return AskDialog(CDM_GETFOLDERPATH);
    const CString first(m_ofn.lpstrFile);
    // Text after the first terminator means names follow, so the first string is already the
    // folder.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.lpstrFile[first.GetLength() + 1])
        return first;
    const int slash = LastSeparator(first);
    // A drive root keeps its separator, because "C:" alone means the drive's current folder:
    // "C:\a.txt" gives "C:\", while "C:\x\a.txt" gives "C:\x".
    return slash < 0 ? CString() : first.Left(slash == 2 && first[1] == L':' ? slash + 1 : slash);
}

POSITION CFileDialog::GetStartPosition() const
{
    // The position is a pointer into lpstrFile, good only while that buffer stays unchanged.
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// With several names the buffer holds "folder\0name\0name\0\0"; with one,
// its full path.
CString CFileDialog::GetNextPathName(POSITION &pos) const
{
    const wchar_t *first = m_ofn.lpstrFile;
    auto *p = reinterpret_cast<const wchar_t *>(pos);
    if (!p || !first) {
        pos = nullptr;
        return CString();
    }
    const size_t firstLength = wcslen(first);
    // The length test comes before the look past the first terminator, to stay inside nMaxFile.
    const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && firstLength + 1 < m_ofn.nMaxFile
                         && first[firstLength + 1] != 0;
    if (!several) {
        pos = nullptr;
        return CString(first);
    }
    // The start position points at the folder, which is not a file, so the walk moves on to the
    // first name.
    if (p == first)
        p = first + firstLength + 1;
    const size_t length = wcslen(p);
    const wchar_t *next = p + length + 1;
    // An empty string ends the list: folder D:\p with names a and b gives D:\p\a, then D:\p\b with
    // pos null.
    pos = *next ? reinterpret_cast<POSITION>(const_cast<wchar_t *>(next)) : nullptr;
    return JoinPath(CString(first), CString(p));
}

void CFileDialog::SetControlText(int nID, LPCTSTR lpsz)
{
    // CDM_ messages go to the dialog proper, the hook child's parent; before it shows, the call
    // does nothing.
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(lpsz));
}

void CFileDialog::HideControl(int nID)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_HIDECONTROL, static_cast<WPARAM>(nID), 0);
}

void CFileDialog::SetDefExt(LPCTSTR lpsz)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(lpsz));
}

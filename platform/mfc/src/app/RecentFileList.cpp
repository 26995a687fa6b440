/*
 * Keeps recently used file names in a fixed array, newest first, with unused slots empty. Add and
 * Remove shift entries so that the used ones stay together at the front, which UpdateMenu relies
 * on when it stops at the first empty slot. ReadList and WriteList carry the array to and from the
 * application's profile and need an application object.
 */
#include "afxwin.h"

// A size of zero or less becomes 1, because Add and UpdateMenu use slot 0 without checking.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen), m_nSize(std::max(1, nSize))
{
    m_arrNames = new CString[static_cast<size_t>(m_nSize)];
}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName)
        return;
    wchar_t full[4096];
    CString path = AfxFullPath(full, lpszPathName) ? CString(full) : CString(lpszPathName);
    // An entry already there moves to the front.
    int iMRU;
    // The search stops before the last slot, so an unknown path ends there and pushes the oldest
    // entry out. With four slots A B C D, adding C gives C A B D, while adding E gives E A B C.
    for (iMRU = 0; iMRU < m_nSize - 1; ++iMRU)
        if (AfxComparePath(m_arrNames[iMRU], path))
            break;
    for (; iMRU > 0; --iMRU)
        m_arrNames[iMRU] = m_arrNames[iMRU - 1];
    m_arrNames[0] = path;
}

// An index out of range is ignored. Later entries move up one place and the last slot is emptied,
// which leaves no gap.
void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

BOOL CRecentFileList::GetDisplayName(CString &strName, int nIndex, LPCTSTR, int, BOOL) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty())
        return FALSE;
    const CString &path = m_arrNames[nIndex];
    // ReverseFind gives -1 when there is no separator, so adding 1 keeps the whole name;
    // "/home/a.txt" becomes "a.txt".
    CString name = path.Mid(std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\')) + 1);
    // The limit includes the dots: with a limit of 10, "longname.txt" becomes "longnam...".
    if (m_nMaxDisplayLength > 3 && name.GetLength() > m_nMaxDisplayLength)
        name = name.Left(m_nMaxDisplayLength - 3) + L"...";
    strName = name;
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI *pCmdUI)
{
    CMenu *pMenu = pCmdUI->m_pMenu;
    // The placeholder's text is saved on the first call, because the item itself is deleted
    // further down and the text is needed again if the list becomes empty.
    if (m_strOriginal.IsEmpty() && pMenu)
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_arrNames[0].IsEmpty()) {
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!pMenu)
        return;
    // The list's entries replace the placeholder item, numbered for mnemonics.
    for (int i = 0; i < m_nSize; ++i)
        pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    int iMRU;
    for (iMRU = 0; iMRU < m_nSize; ++iMRU) {
        CString name;
        if (!GetDisplayName(name, iMRU, nullptr, 0))
            break;
        // Doubled ampersands show as one in a menu and do not mark a mnemonic.
        name.Replace(L"&", L"&&");
        CString text;
        // With m_nStart at 0, the first entry gets 1, the tenth 0 and the eleventh 1 again.
        text.Format(L"&%d %s", (iMRU + 1 + static_cast<int>(m_nStart)) % 10, name.GetString());
        // Ids rise together with positions, so OnOpenRecentFile can turn an id back into an index.
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
    }
    // Steps back to the last inserted item, as the menu's update loop moves on by itself; the item
    // count is read again because it has changed.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList()
{
    CWinApp *pApp = AfxGetApp();
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        // Profile entries count from 1: a format of "File%d" stores slot 0 as File1.
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = pApp->GetProfileString(m_strSectionName, entry, L"");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp *pApp = AfxGetApp();
    // A null entry name deletes the whole section, so entries from a longer, older list do not
    // remain.
    pApp->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[i].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        pApp->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
    }
}

#include "app/recent/History.h"

#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <Kernel/PtrMapsSession.h>

#include <afxcmd.h>
#include <afxdocview.h>

#include <algorithm>
#include <set>

namespace {

// The fewest bytes one item record takes in the file (class tag, two schemas,
// an empty path and the time): a count that would need more than the file
// holds is damage, found before anything is allocated.
constexpr ULONGLONG kMinItemBytes = 16;
// Longest path an item may have, as the platform's MAX_PATH allows.
constexpr int kMaxPathLength = 259;

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Paths compare by folder with either separator and with or without a drive.
CString Comparable(CString path)
{
    path.Replace(L'\\', L'/');
    if (path.GetLength() >= 2 && path[1] == L':')
        path = path.Mid(2);
    return path;
}

int LastSeparator(const CString& path)
{
    return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
}

// Length of the part that stays in front of "...": the drive and its
// separator, a server and share, or a leading separator.
int RootLength(const CString& path)
{
    const int length = path.GetLength();
    if (length >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        int separators = 0;
        for (int i = 2; i < length; ++i)
            if (IsPathSeparator(path[i]) && ++separators == 2)
                return i + 1;
        return length;
    }
    if (length >= 3 && path[1] == L':' && IsPathSeparator(path[2]))
        return 3;
    if (length >= 1 && IsPathSeparator(path[0]))
        return 1;
    return 0;
}

// Inner folders give way to "..." from the root on until the path fits.
CString Abbreviate(const CString& path, int maxLength, bool atLeastName)
{
    if (path.GetLength() <= maxLength)
        return path;
    const int root = RootLength(path);
    const CString name = path.Mid(LastSeparator(path) + 1);
    for (int i = root; i < path.GetLength(); ++i) {
        if (!IsPathSeparator(path[i]))
            continue;
        const CString shortened = path.Left(root) + L"..." + path.Mid(i);
        if (shortened.GetLength() <= maxLength)
            return shortened;
    }
    return atLeastName ? name : CString();
}

FILETIME FileTimeOfTicks(ULONGLONG ticks)
{
    return FILETIME { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

// The list's file form: a 32-bit count and one object record per item.
class CHistoryFile : public CObject
{
public:
    explicit CHistoryFile(std::vector<CHistoryItemPtr>& items) : m_items(items) {}

    void Serialize(CArchive& ar) override
    {
        Persist::CPtrMapsSession session(ar);
        if (ar.IsStoring()) {
            ar << static_cast<DWORD>(m_items.size());
            for (const CHistoryItemPtr& item : m_items)
                ar.WriteObject(item.Get());
            return;
        }
        DWORD count = 0;
        ar >> count;
        if (count > ar.GetAvailableBound() / kMinItemBytes)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        std::vector<CHistoryItemPtr> items;
        items.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CHistoryItem));
            auto* pItem = dynamic_cast<CHistoryItem*>(pObject);
            if (!pItem)
                AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
            // A list holds each item once: a second reference to an item
            // already read is damage (and would defeat the count's bound).
            for (const CHistoryItemPtr& read : items)
                if (read.Get() == pItem)
                    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            items.emplace_back(pItem);
        }
        m_items = std::move(items);
    }

private:
    std::vector<CHistoryItemPtr>& m_items;
};

} // namespace

CHistory::CHistory(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : CRecentFileList(nStart, lpszSection, lpszEntryFormat, std::clamp(nSize, 1, kMaxMenuEntries), nMaxDispLen)
{
}

CHistory::~CHistory() { m_items.clear(); }

const CHistoryItem* CHistory::GetAt(int position) const
{
    return position >= 0 && position < GetCount() ? m_items[size_t(position)].Get() : nullptr;
}

void CHistory::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_items.erase(m_items.begin() + nIndex);
}

void CHistory::Add(LPCTSTR lpszPathName)
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // The framework adds every document path it opens or saves; one the list
    // cannot keep (longer than the list's paths may be here) is left out
    // rather than failing the open or save.
    try {
        AddWithTime(lpszPathName, now);
    } catch (CFileException* e) {
        e->Delete();
        return;
    }
    WriteList();
}

void CHistory::AddWithTime(LPCTSTR path, const FILETIME& time)
{
    const int length = path ? static_cast<int>(wcslen(path)) : 0;
    // Temporary files are no documents the user would reopen.
    if (length >= 3 && CString(path + length - 3).MakeLower() == L"tmp")
        return;
    wchar_t full[4096];
    if (!path || length > kMaxPathLength || !AfxFullPath(full, path))
        AfxThrowFileException(CFileException::badPath, -1, path);
    const CString fullPath(full);
    const ULONGLONG today = CHistoryItem(CString(), GetStartOfToday()).GetTicks();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetPathName() == fullPath && m_items[i]->GetTicks() > today) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_items.insert(m_items.begin(), CHistoryItemPtr(new CHistoryItem(fullPath, time)));
}

void CHistory::RemoveAt(int position)
{
    Remove(position);
    WriteList();
}

void CHistory::RemoveByName(LPCTSTR path)
{
    const CString name(path ? path : L"");
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const CHistoryItemPtr& item) { return item->GetPathName() == name; }),
                  m_items.end());
    WriteList();
}

void CHistory::Clear()
{
    m_items.clear();
    WriteList();
}

int CHistory::FindByName(LPCTSTR path) const
{
    const CString name(path ? path : L"");
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)]->GetPathName() == name)
            return i;
    return -1;
}

const CHistoryItem* CHistory::GetMenuItem(int menuIndex) const
{
    std::set<CString> seen;
    for (const CHistoryItemPtr& item : m_items) {
        if (!seen.insert(item->GetPathName()).second)
            continue;
        if (menuIndex-- == 0)
            return item.Get();
    }
    return nullptr;
}

void CHistory::SortByTime()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const CHistoryItemPtr& a, const CHistoryItemPtr& b) { return a->GetTicks() > b->GetTicks(); });
}

BOOL CHistory::GetItemDisplayName(CString& name, int position, LPCTSTR curDir, int curDirLength, BOOL atLeastName) const
{
    const CHistoryItem* pItem = GetAt(position);
    if (!pItem || m_nMaxDisplayLength == 0)
        return FALSE;
    const CString& path = pItem->GetPathName();
    const int separator = LastSeparator(path);
    const CString folder = Comparable(path.Left(separator + 1));
    const CString current = curDir ? Comparable(CString(curDir, std::max(0, curDirLength))) : CString();
    if (!current.IsEmpty() && folder.CompareNoCase(current) == 0) {
        name = path.Mid(separator + 1).Left(MAX_PATH);
        return TRUE;
    }
    name = m_nMaxDisplayLength == -1 ? path : Abbreviate(path, m_nMaxDisplayLength, atLeastName != FALSE);
    return TRUE;
}

void CHistory::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (m_strOriginal.IsEmpty() && pMenu)
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_items.empty()) {
        // Entries an earlier update made past the first would still name
        // files the list no longer holds.
        if (pMenu) {
            for (int i = 1; i < m_nSize; ++i)
                pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
            pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
        }
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!pMenu)
        return;
    for (int i = 0; i < m_nSize; ++i)
        pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);

    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, buffer);
    CString current = length > 0 && length < MAX_PATH * 4 ? CString(buffer) : CString();
    if (!current.IsEmpty() && !IsPathSeparator(current[current.GetLength() - 1]))
        current += L'\\';

    std::set<CString> shown;
    for (int position = 0; position < GetCount() && static_cast<int>(shown.size()) < m_nSize; ++position) {
        CString name;
        if (!GetItemDisplayName(name, position, current, current.GetLength(), TRUE))
            break;
        if (!shown.insert(m_items[size_t(position)]->GetPathName()).second)
            continue;
        name.Replace(L"&", L"&&");
        const int k = static_cast<int>((m_nStart + shown.size()) % 16);
        CString prefix;
        if (k == 10)
            prefix = L"1&0 ";
        else if (k < 10)
            prefix.Format(L"&%d ", k);
        else
            prefix.Format(L"%d ", k);
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, prefix + name);
    }
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

CString CHistory::GetListFileName(bool create)
{
    CString folder;
    if (!QCAppUserFile::Instance().GetUserFolderName(L"Recent", folder, create ? TRUE : FALSE))
        return CString();
    return QCFileName(folder, L"recent", L"dat").GetPathName();
}

CString CHistory::GetDamagedFileName(const CString& listFile) { return listFile + L".damaged"; }

void CHistory::ReadList()
{
    m_items.clear();
    m_bKeepFile = false;
    const CString path = GetListFileName(false);
    if (path.IsEmpty() || !QCFileName::Exists(path))
        return;
    bool damaged = false;
    {
        CFile file;
        // A file that cannot be opened is not known to be damaged: it is
        // left alone, and the list starts empty.
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return;
        damaged = !ReadFrom(file);
    }
    if (!damaged)
        return;
    // Kept for whoever wants to look at it; the next write starts afresh.
    if (!::MoveFileExW(path, GetDamagedFileName(path), MOVEFILE_REPLACE_EXISTING))
        m_bKeepFile = true;
}

bool CHistory::ReadFrom(CFile& file)
{
    m_items.clear();
    std::vector<CHistoryItemPtr> items;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_strFileName = file.GetFilePath();
        CHistoryFile(items).Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    m_items = std::move(items);
    return true;
}

void CHistory::WriteTo(CFile& file)
{
    CArchive ar(&file, CArchive::store, 4096);
    CHistoryFile(m_items).Serialize(ar);
    ar.Close();
}

void CHistory::WriteList()
{
    if (m_bKeepFile)
        return;
    const CString path = GetListFileName(true);
    if (path.IsEmpty())
        return;
    CHistoryFile file(m_items);
    QCFileName(path).Save(file);
}

FILETIME CHistory::GetStartOfToday()
{
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
    FILETIME localTime {}, utc {};
    if (!::SystemTimeToFileTime(&local, &localTime) || !::LocalFileTimeToFileTime(&localTime, &utc))
        return FileTimeOfTicks(0);
    return utc;
}

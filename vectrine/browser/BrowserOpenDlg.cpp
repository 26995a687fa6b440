/*
 * Implements the open dialog: a folder tree and a history tree share one place beside the album,
 * and selecting in either decides what the album lists. Folders and history groups become work
 * items for the base class's thread, while a single history file is shown directly. Tree items
 * point into m_folders and m_groups, so those entries must outlive the items and keep their
 * addresses. The last folder used is stored in the registry as a shell item list and chosen again
 * at the next start. Opening ends the dialog, whereas printing and publishing load a document of
 * their own and leave it open.
 */
#include "browser/BrowserOpenDlg.h"

#include "dialogs/files/PrintPropertySheet.h"
#include "importexport/pdf/PublishPdfCommand.h"
#include "model/base/VersionString.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocPrintInfo.h"

#include <Vectrine/BrowserRes.h>

#include <Common/AppRegistry.h>
#include <Common/Registry.h>
#include <Common/VersionString.h>

#include <shlobj.h>
#include <winreg.h>

namespace {

constexpr LPCTSTR kDirectories = L"Directories";
constexpr LPCTSTR kBrowserDir = L"BrowserDir";
// A path's item list is far smaller; a larger value is damaged.
constexpr DWORD kMaxItemListBytes = 0x10000;

QCRegistry& BrowserRegistry()
{
    return const_cast<QCRegistry&>(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User));
}

// False for an empty path and for one that doesn't exist, so callers need no check of their own.
bool IsFolder(const CString& path)
{
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Ending both paths in a backslash makes prefix tests work on whole names: "C:\Doc" is a prefix of
// "C:\Documents", but "C:\Doc\" is not. A root such as "C:\" keeps its single backslash, and an
// empty path stays empty.
CString WithSlash(CString path)
{
    if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\')
        path += L'\\';
    return path;
}

// The subfolders of a folder, hidden ones left out, sorted without case.
std::vector<CString> SubFolders(const CString& folder, bool firstOnly)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW found {};
    HANDLE find = ::FindFirstFileW(WithSlash(folder) + L"*", &found);
    // A folder that can't be read gives an empty list, so the tree treats it like one without
    // subfolders.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const CString name = found.cFileName;
        // The choice goes by name and not by the hidden attribute. The leading dot also rules out
        // the "." and ".." entries, which would otherwise send the tree round in circles.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.IsEmpty() || name[0] == L'.')
            continue;
        names.push_back(name);
        // AddFolder only asks whether there is a subfolder at all, so one hit is enough and a
        // large folder isn't read to its end.
        if (firstOnly)
            break;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return names;
}

// The start folder's stored item list, as raw bytes; false when there is no
// binary value.
bool ReadStoredItemList(std::vector<BYTE>& bytes)
{
    const QCRegistry& registry = BrowserRegistry();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(registry.GetRoot(), registry.GetSectionPath(kDirectories), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query asks only for type and size, so that a value of the wrong type or an
    // oversized one is refused before memory is set aside for it.
    bool read = ::RegQueryValueExW(key, kBrowserDir, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && type == REG_BINARY && size <= kMaxItemListBytes;
    if (read) {
        bytes.resize(size);
        // The value may have changed since the size was asked, so result and type are tested
        // again. If it has grown, the call fails and the function returns false.
        read = ::RegQueryValueExW(key, kBrowserDir, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS
            && type == REG_BINARY;
        // The second query reports how many bytes it really wrote; a value that has shrunk must
        // not leave trailing zeros behind.
        bytes.resize(size);
    }
    ::RegCloseKey(key);
    return read;
}

// The folder that a stored item list names; empty when the bytes hold no
// whole list or it names no path.
CString FolderOfItemList(const std::vector<BYTE>& bytes)
{
    // The shell function takes no buffer size and follows the lengths stored in the list itself,
    // so the bytes are checked against their real count before it sees them.
    if (::VnCheckIDList(bytes.data(), bytes.size()) == 0)
        return {};
    wchar_t path[MAX_PATH] {};
    // Fails for shell items that are not part of the file system, since they have no path.
    if (!::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(bytes.data()), path))
        return {};
    return path;
}

// The folder kept as the bytes of its item list; none removes the value.
void StoreFolder(const CString& folder)
{
    const QCRegistry& registry = BrowserRegistry();
    HKEY key = nullptr;
    if (::RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(kDirectories), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // A path that the shell can't turn into an item list gives null, just like an empty folder,
    // and so removes the stored value too. ILGetSize counts the terminator, so the stored bytes
    // form a whole list.
    PIDLIST_ABSOLUTE pidl = folder.IsEmpty() ? nullptr : ::ILCreateFromPathW(folder);
    if (pidl != nullptr)
        ::RegSetValueExW(key, kBrowserDir, 0, REG_BINARY, reinterpret_cast<const BYTE*>(pidl), ::ILGetSize(pidl));
    else
        ::RegDeleteValueW(key, kBrowserDir);
    ::ILFree(pidl);
    ::RegCloseKey(key);
}

// The text of a dummy child that gives an unread folder its expand button. Windows allows no
// control characters in file names, so no real folder can be mistaken for it.
constexpr wchar_t kPlaceholder[] = L"\x01";
// The context menu's Sort and Filter submenus.
constexpr int kSortMenu = 5;
constexpr int kFilterMenu = 6;

} // namespace

BEGIN_MESSAGE_MAP(CBrowserOpenDlg, CBrowserBaseDlg)
    ON_BN_CLICKED(IDC_BROWSER_CLEAR_HISTORY, &CBrowserOpenDlg::OnClearHistory)
    ON_BN_CLICKED(IDC_BROWSER_SORT, &CBrowserOpenDlg::OnSortButton)
    ON_BN_CLICKED(IDC_BROWSER_FILTER, &CBrowserOpenDlg::OnFilterButton)
    ON_BN_CLICKED(IDC_BROWSER_PRINT, &CBrowserOpenDlg::OnPrintButton)
    ON_BN_CLICKED(IDC_BROWSER_PUBLISH, &CBrowserOpenDlg::OnPublishButton)
END_MESSAGE_MAP()

CBrowserOpenDlg::CBrowserOpenDlg(CWnd* pParent) : CBrowserBaseDlg(IDD_BROWSER, true, pParent)
{
    m_startFolder = GetStartFolder();
}

// Besides reading, this repairs the setting: when the stored folder can't be used, the documents
// folder is written in its place. If that can't be found either, the value is removed and the
// result is empty, which SelectFolder later refuses.
CString CBrowserOpenDlg::GetStartFolder()
{
    std::vector<BYTE> stored;
    if (ReadStoredItemList(stored)) {
        const CString folder = FolderOfItemList(stored);
        if (IsFolder(folder))
            return folder;
    }
    // A folder since deleted, a damaged value, or none: the documents
    // folder, remembered.
    wchar_t documents[MAX_PATH] {};
    CString folder;
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)))
        folder = documents;
    StoreFolder(folder);
    return folder;
}

void CBrowserOpenDlg::RememberFolder(const CString& folder)
{
    // GetSelectedFolder returns an empty path when nothing is selected; the folder remembered
    // before then stays.
    if (folder.IsEmpty())
        return;
    m_startFolder = folder;
    StoreFolder(folder);
}

void CBrowserOpenDlg::InitCaption()
{
    SetIcons();
    SetWindowText(LoadVersionString(IDS_BROWSER_OPEN_CAPTION));
}

HTREEITEM CBrowserOpenDlg::AddFolder(const CString& path, const CString& label, HTREEITEM hParent)
{
    // The item keeps the address of this entry, not a copy of the path. The entry therefore has to
    // stay where it is for as long as the item lives, also when more folders are added.
    m_folders.push_back(path);
    HTREEITEM hItem = m_folderTree.InsertItem(label, hParent);
    m_folderTree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(&m_folders.back()));
    // Folders with subfolders can be expanded; their children are read then.
    if (!SubFolders(path, true).empty())
        m_folderTree.InsertItem(kPlaceholder, hItem);
    return hItem;
}

// Called when an item is about to expand and by SelectFolder on its way down. Only an item whose
// first child is the placeholder is filled, so a folder's subfolders are read once and later calls
// return at once.
void CBrowserOpenDlg::FillChildren(HTREEITEM hItem)
{
    HTREEITEM hChild = m_folderTree.GetChildItem(hItem);
    if (hChild == nullptr || m_folderTree.GetItemText(hChild) != kPlaceholder)
        return;
    // The placeholder goes even if no subfolder is found any more; the item then simply has no
    // children.
    m_folderTree.DeleteItem(hChild);
    const CString* pFolder = reinterpret_cast<const CString*>(m_folderTree.GetItemData(hItem));
    if (pFolder == nullptr)
        return;
    // The path behind pFolder lies in m_folders and is used again on each turn, while AddFolder
    // appends to that same container.
    for (const CString& name : SubFolders(*pFolder, false))
        AddFolder(WithSlash(*pFolder) + name, name, hItem);
}

void CBrowserOpenDlg::CreateNavigation()
{
    // Gives a template control's rectangle in the dialog's client coordinates, which Create
    // expects for a child window.
    auto placeOf = [this](UINT id) {
        CRect rect;
        GetDlgItem(id)->GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    };
    const CRect tabs = placeOf(IDC_BROWSER_TABS);
    const CRect tree = placeOf(IDC_BROWSER_TREE_PLACE);
    // The template's tab control stays in the dialog under its own id, so the new one gets a
    // different id to keep the two apart.
    m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, tabs, this, IDC_BROWSER_TABS + 100);
    m_tabs.InsertItem(0, LoadVersionString(IDS_BROWSER_FOLDERS));
    m_tabs.InsertItem(1, LoadVersionString(IDS_BROWSER_HISTORY));
    m_tabs.SetCurSel(0);
    m_tabs.SetFont(GetFont());
    // Both trees fill the same rectangle and are created hidden; showing one and hiding the other
    // is how the tabs switch. TVS_SHOWSELALWAYS keeps the selection visible while the album has
    // the focus.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS
        | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    m_folderTree.Create(style, tree, this, IDC_BROWSER_FOLDER_TREE);
    m_folderTree.SetFont(GetFont());
    m_historyTree.Create(style | TVS_SINGLEEXPAND, tree, this, IDC_BROWSER_HISTORY_TREE);
    m_historyTree.SetFont(GetFont());

    wchar_t documents[MAX_PATH] {};
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)) && IsFolder(documents)) {
        const CString path = documents;
        // The label is the last part of the path: in "D:\Work\Docs" the last backslash is at index
        // 7, so the text from index 8 is "Docs".
        AddFolder(path, path.Mid(path.ReverseFind(L'\\') + 1), TVI_ROOT);
    }
    AddFolder(L"C:\\", L"/", TVI_ROOT);
    m_folderTree.ShowWindow(SW_SHOW);
    // The history is read here, while the dialog is being set up, so SetHistory has to be called
    // before the dialog is shown.
    FillHistory();
}

void CBrowserOpenDlg::FillHistory()
{
    // The items go before the groups they point to.
    m_historyTree.DeleteAllItems();
    m_groups.clear();
    if (m_pHistory == nullptr)
        return;
    for (IBrowserHistory::Group& group : m_pHistory->GetGroups()) {
        if (group.paths.empty())
            continue;
        // The group is moved into m_groups first, and only then is its address given to the item.
        // File items get no such pointer; their path is their text.
        m_groups.push_back(std::move(group));
        HTREEITEM hGroup = m_historyTree.InsertItem(m_groups.back().label);
        m_historyTree.SetItemData(hGroup, reinterpret_cast<DWORD_PTR>(&m_groups.back()));
        for (const CString& path : m_groups.back().paths)
            m_historyTree.InsertItem(path, hGroup);
    }
}

bool CBrowserOpenDlg::SelectFolder(const CString& folder)
{
    if (!IsFolder(folder))
        return false;
    const CString wanted = WithSlash(folder);
    // The deepest root item that holds the folder, then down by names.
    HTREEITEM hBest = nullptr;
    int bestLength = -1;
    for (HTREEITEM hRoot = m_folderTree.GetRootItem(); hRoot != nullptr; hRoot = m_folderTree.GetNextSiblingItem(hRoot)) {
        const CString root = WithSlash(*reinterpret_cast<const CString*>(m_folderTree.GetItemData(hRoot)));
        // Roots can lie inside each other, and the longest match saves steps. For
        // "C:\Work\Docs\Cards\", both "C:\" (3 characters) and "C:\Work\Docs\" (13) match;
        // starting from the second leaves a single level to go down.
        if (wanted.Left(root.GetLength()).CompareNoCase(root) == 0 && root.GetLength() > bestLength) {
            hBest = hRoot;
            bestLength = root.GetLength();
        }
    }
    HTREEITEM hItem = hBest;
    while (hItem != nullptr) {
        const CString here = WithSlash(*reinterpret_cast<const CString*>(m_folderTree.GetItemData(hItem)));
        if (here.CompareNoCase(wanted) == 0)
            break;
        // The children must be real before the loop below reads their data, because a placeholder
        // has no path behind it.
        FillChildren(hItem);
        m_folderTree.Expand(hItem, TVE_EXPAND);
        HTREEITEM hNext = nullptr;
        for (HTREEITEM hChild = m_folderTree.GetChildItem(hItem); hChild != nullptr;
             hChild = m_folderTree.GetNextSiblingItem(hChild)) {
            const CString child = WithSlash(*reinterpret_cast<const CString*>(m_folderTree.GetItemData(hChild)));
            if (wanted.Left(child.GetLength()).CompareNoCase(child) == 0) {
                hNext = hChild;
                break;
            }
        }
        hItem = hNext;
    }
    // Reached when some level has no matching child, for example a folder whose name starts with a
    // dot and so isn't in the tree. Items opened on the way stay expanded.
    if (hItem == nullptr)
        return false;
    // Selecting the item that is already selected sends no change notification, so the listing is
    // started directly in that case.
    if (m_folderTree.GetSelectedItem() == hItem)
        OnNavigate(hItem);
    else
        m_folderTree.SelectItem(hItem);
    m_folderTree.EnsureVisible(hItem);
    return true;
}

CString CBrowserOpenDlg::GetSelectedFolder() const
{
    HTREEITEM hItem = m_folderTree.GetSelectedItem();
    const CString* pFolder = hItem != nullptr ? reinterpret_cast<const CString*>(m_folderTree.GetItemData(hItem)) : nullptr;
    return pFolder != nullptr ? *pFolder : CString();
}

void CBrowserOpenDlg::Refresh(bool initial)
{
    if (initial) {
        // If the start folder can't be reached, whatever the tree has selected is listed; with no
        // selection, OnNavigate does nothing.
        if (!SelectFolder(m_startFolder))
            OnNavigate(m_folderTree.GetSelectedItem());
        return;
    }
    // Which tree is visible tells which tab is active; there is no separate member for it.
    if (!m_historyTree.IsWindowVisible())
        OnNavigate(m_folderTree.GetSelectedItem());
    else
        OnHistorySelection(m_historyTree.GetSelectedItem());
}

void CBrowserOpenDlg::OnNavigate(HTREEITEM hItem)
{
    const CString* pFolder = hItem != nullptr ? reinterpret_cast<const CString*>(m_folderTree.GetItemData(hItem)) : nullptr;
    if (pFolder == nullptr || pFolder->IsEmpty())
        return;
    // RunWorkItem takes over the object. While the dialog closes, the selection still moves as
    // tree items are removed, and the work made here is then deleted without being run.
    RunWorkItem(new CPathThreadObject(this, m_hCancel, m_hContinue, m_hItemLock, m_extensions, *pFolder));
}

void CBrowserOpenDlg::OnHistorySelection(HTREEITEM hItem)
{
    if (hItem == nullptr)
        return;
    // Groups without files are never added to the tree, so having children marks a group, and an
    // item without them is a file.
    if (m_historyTree.ItemHasChildren(hItem)) {
        if (const auto* pGroup = reinterpret_cast<const IBrowserHistory::Group*>(m_historyTree.GetItemData(hItem)))
            RunWorkItem(new CHistoryThreadObject(this, m_hCancel, m_hContinue, m_hItemLock, m_extensions, pGroup->paths));
        return;
    }
    // One file: the thread stops before the album is emptied.
    StopThread();
    m_album.DeleteAll();
    CWaitCursor wait;
    const CString path = m_historyTree.GetItemText(hItem);
    Kernel::CPtr<CVectrineAlbumItem> item = new CVectrineAlbumItem(CString(), CString(), CString(), path);
    // No thread runs for a single file, so a PDF that came without a preview gets it here, on the
    // dialog's own thread; the wait cursor covers that time.
    if (item->IsPdf() && !item->HasPreview())
        item->SetHasPreview(item->LoadPdfPreview(path, 2000));
    m_album.Add(item.Get());
    m_album.Invalidate();
    // With its only item selected, the file can be opened, printed or published without a further
    // click.
    m_album.Select(0);
    UpdateButtons();
}

void CBrowserOpenDlg::ShowTab(int tab)
{
    if (m_tabs.GetSafeHwnd() == nullptr)
        return;
    // Setting the tab from code sends no TCN_SELCHANGE, so this doesn't call ShowTab again.
    m_tabs.SetCurSel(tab);
    const bool history = tab == 1;
    // The trees are switched before Refresh runs, since Refresh looks at which one is visible.
    m_historyTree.ShowWindow(history ? SW_SHOW : SW_HIDE);
    m_folderTree.ShowWindow(history ? SW_HIDE : SW_SHOW);
    if (CWnd* pClear = GetDlgItem(IDC_BROWSER_CLEAR_HISTORY))
        pClear->EnableWindow(history && m_historyTree.GetCount() > 0);
    if (history) {
        if (HTREEITEM hFirst = m_historyTree.GetRootItem()) {
            // When this changes the selection, the tree's notification reaches OnHistorySelection,
            // which lists the group's files.
            m_historyTree.SelectItem(hFirst);
            m_historyTree.Expand(hFirst, TVE_EXPAND);
        }
    } else {
        Refresh(false);
    }
}

BOOL CBrowserOpenDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr) {
        if (pHeader->hwndFrom == m_folderTree.GetSafeHwnd()) {
            const auto* pTree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            // This arrives before the tree opens the item, so the real children are in place in
            // time. It also comes when an item collapses, where FillChildren finds no placeholder
            // and does nothing. A result of 0 lets the tree go on.
            if (pHeader->code == TVN_ITEMEXPANDINGW) {
                FillChildren(pTree->itemNew.hItem);
                *pResult = 0;
                return TRUE;
            }
            if (pHeader->code == TVN_SELCHANGEDW) {
                CWaitCursor wait;
                OnNavigate(pTree->itemNew.hItem);
                return TRUE;
            }
        } else if (pHeader->hwndFrom == m_historyTree.GetSafeHwnd() && pHeader->code == TVN_SELCHANGEDW) {
            CWaitCursor wait;
            OnHistorySelection(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
            return TRUE;
        } else if (pHeader->hwndFrom == m_tabs.GetSafeHwnd() && pHeader->code == TCN_SELCHANGE) {
            ShowTab(m_tabs.GetCurSel());
            return TRUE;
        }
    }
    // The album's own notifications are handled in the base class.
    return CBrowserBaseDlg::OnNotify(wParam, lParam, pResult);
}

void CBrowserOpenDlg::OnOK()
{
    CWaitCursor wait;
    UpdateData(TRUE);
    const CString path = GetSelectedPath();
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    // The file is checked again because it may have gone since UpdateButtons last looked; the
    // dialog then stays open.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    m_chosenPath = path;
    // A file picked from the history says nothing about the selected folder, so only the folder
    // tab changes the start folder.
    if (!m_historyTree.IsWindowVisible())
        RememberFolder(GetSelectedFolder());
    // The document opens before the dialog ends. The result isn't looked at: the dialog ends with
    // IDOK, and m_chosenPath holds the path, in either case.
    OpenPath(path);
    EndDialog(IDOK);
}

void CBrowserOpenDlg::OnClearHistory()
{
    CString question;
    question.Format(LoadVersionString(IDS_BROWSER_CLEAR_HISTORY_ASK), AfxGetAppName());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (CWnd* pClear = GetDlgItem(IDC_BROWSER_CLEAR_HISTORY))
        pClear->EnableWindow(FALSE);
    // The thread's second pass reads the album: it stops first.
    StopThread();
    if (m_pHistory != nullptr)
        m_pHistory->Clear();
    // With nothing selected, the tree has no selection to pass from item to item during the
    // deletion, which would start a listing each time. OnHistorySelection ignores the null item.
    m_historyTree.SelectItem(nullptr);
    m_historyTree.DeleteAllItems();
    m_groups.clear();
    m_album.DeleteAll();
    m_album.Invalidate();
    UpdateButtons();
}

void CBrowserOpenDlg::SetDocumentType(int type)
{
    if (type != m_documentType) {
        m_documentType = type;
        // Must be set before Refresh, which hands the extensions to the new work item. Refresh
        // also runs when the type is unchanged, so choosing the current filter again lists the
        // folder anew.
        m_extensions = GetBrowserExtensions(type);
    }
    Refresh(false);
}

void CBrowserOpenDlg::RunSortCommand(UINT command)
{
    switch (command) {
    case ID_BROWSER_SORT_NAME: m_album.SetSortKey(QuarnUiGdi::Album::SortName); break;
    case ID_BROWSER_SORT_SIZE: m_album.SetSortKey(QuarnUiGdi::Album::SortSize); break;
    case ID_BROWSER_SORT_TYPE: m_album.SetSortKey(QuarnUiGdi::Album::SortType); break;
    case ID_BROWSER_SORT_PAGES: m_album.SetSortKey(QuarnUiGdi::Album::SortPages); break;
    case ID_BROWSER_SORT_CREATED: m_album.SetSortKey(QuarnUiGdi::Album::SortCreated); break;
    case ID_BROWSER_SORT_MODIFIED: m_album.SetSortKey(QuarnUiGdi::Album::SortModified); break;
    case ID_BROWSER_SORT_ASCENDING: m_album.SetSortAscending(true); break;
    case ID_BROWSER_SORT_DESCENDING: m_album.SetSortAscending(false); break;
    // Commands that don't concern sorting, and the 0 of a dismissed menu, end here, so a caller
    // can pass on any command without testing it first.
    default: return;
    }
    m_album.Invalidate();
}

void CBrowserOpenDlg::RunFilterCommand(UINT command)
{
    // The position in this table is the document type that GetBrowserExtensions expects, so the
    // order must not change. PrepareMenu relies on the same order.
    const UINT types[] = { ID_BROWSER_TYPE_ALL, ID_BROWSER_TYPE_DRAWINGS, ID_BROWSER_TYPE_ANIMATIONS,
                           ID_BROWSER_TYPE_TEMPLATES, ID_BROWSER_TYPE_PDF };
    for (int type = 0; type < 5; ++type)
        if (types[type] == command)
            SetDocumentType(type);
}

namespace {

// The context menu with its texts expanded and the current choices checked.
void PrepareMenu(CMenu& menu, int sortKey, bool ascending, int documentType, bool canOpen)
{
    // The order follows the album's sort keys, which count from 1: key 1 checks Name and key 3
    // checks Pages. A new key has to be added at its own number.
    const UINT sorts[] = { ID_BROWSER_SORT_NAME, ID_BROWSER_SORT_SIZE, ID_BROWSER_SORT_PAGES, ID_BROWSER_SORT_TYPE,
                           ID_BROWSER_SORT_CREATED, ID_BROWSER_SORT_MODIFIED };
    const UINT types[] = { ID_BROWSER_TYPE_ALL, ID_BROWSER_TYPE_DRAWINGS, ID_BROWSER_TYPE_ANIMATIONS,
                           ID_BROWSER_TYPE_TEMPLATES, ID_BROWSER_TYPE_PDF };
    for (int i = 0; i < 6; ++i)
        menu.CheckMenuItem(sorts[i], MF_BYCOMMAND | (sortKey == i + 1 ? MF_CHECKED : MF_UNCHECKED));
    menu.CheckMenuItem(ID_BROWSER_SORT_ASCENDING, MF_BYCOMMAND | (ascending ? MF_CHECKED : MF_UNCHECKED));
    menu.CheckMenuItem(ID_BROWSER_SORT_DESCENDING, MF_BYCOMMAND | (ascending ? MF_UNCHECKED : MF_CHECKED));
    for (int i = 0; i < 5; ++i) {
        CString text;
        menu.GetMenuString(types[i], text, MF_BYCOMMAND);
        // ModifyMenu replaces text and state together, so the check mark is passed along with the
        // expanded text; set earlier, it would be lost.
        menu.ModifyMenu(types[i], MF_BYCOMMAND | MF_STRING | (documentType == i ? MF_CHECKED : MF_UNCHECKED), types[i],
                        QCVersionString::Expand(text));
    }
    for (UINT id : { UINT(ID_BROWSER_OPEN), UINT(ID_BROWSER_OPEN_UNTITLED), UINT(ID_BROWSER_PRINT),
                     UINT(ID_BROWSER_PUBLISH) })
        menu.EnableMenuItem(id, MF_BYCOMMAND | (canOpen ? MF_ENABLED : MF_GRAYED));
}

} // namespace

void CBrowserOpenDlg::OnAlbumContextMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_BROWSER_CONTEXT))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    const CWnd* pOk = GetDlgItem(IDOK);
    // The OK button, which UpdateButtons keeps in step with the selection, decides whether the
    // file commands are enabled.
    PrepareMenu(*pPopup, m_album.GetSortKey(), m_album.IsSortAscending(), m_documentType,
                pOk != nullptr && pOk->IsWindowEnabled());
    CPoint point;
    ::GetCursorPos(&point);
    // With TPM_RETURNCMD the choice comes back as the result, 0 when the menu is dismissed,
    // instead of as a WM_COMMAND.
    const UINT command =
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, this);
    if (command == ID_BROWSER_OPEN || command == ID_BROWSER_OPEN_UNTITLED) {
        // Set before OnOK, because OpenDocument reads the flag. A plain Open also clears one left
        // over from an earlier choice.
        SetOpenAsUntitled(command == ID_BROWSER_OPEN_UNTITLED);
        OnOK();
        return;
    }
    if (command == ID_BROWSER_PRINT)
        PrintSelected();
    else if (command == ID_BROWSER_PUBLISH)
        PublishSelected();
    // Both calls ignore commands that aren't theirs, so at most one of them acts, and neither does
    // after Print or Publish.
    RunSortCommand(command);
    RunFilterCommand(command);
}

void CBrowserOpenDlg::OnSortButton()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_BROWSER_CONTEXT))
        return;
    // Only the sort submenu is shown, so the state of the file commands doesn't matter and canOpen
    // is just true.
    PrepareMenu(*menu.GetSubMenu(0), m_album.GetSortKey(), m_album.IsSortAscending(), m_documentType, true);
    CRect button;
    GetDlgItem(IDC_BROWSER_SORT)->GetWindowRect(&button);
    // The submenu is found by position, so kSortMenu and kFilterMenu must follow any change in the
    // order of the popup's entries.
    const UINT command = menu.GetSubMenu(0)->GetSubMenu(kSortMenu)->TrackPopupMenu(
        TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom, this);
    RunSortCommand(command);
}

void CBrowserOpenDlg::OnFilterButton()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_BROWSER_CONTEXT))
        return;
    PrepareMenu(*menu.GetSubMenu(0), m_album.GetSortKey(), m_album.IsSortAscending(), m_documentType, true);
    CRect button;
    GetDlgItem(IDC_BROWSER_FILTER)->GetWindowRect(&button);
    const UINT command = menu.GetSubMenu(0)->GetSubMenu(kFilterMenu)->TrackPopupMenu(
        TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom, this);
    RunFilterCommand(command);
}

// Print and Publish PDF.

bool CBrowserOpenDlg::LoadSelected()
{
    // Any document left from before is dropped first, so after a failure m_pLoaded is null and not
    // an older file.
    m_pLoaded.reset();
    const CString path = GetSelectedPath();
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The document is loaded directly and not through the application, so OpenDocument's handling
    // of untitled copies and history doesn't apply. It moves into m_pLoaded only after a
    // successful load; otherwise the local pointer frees it.
    auto pDoc = std::make_unique<CVectrineDoc>();
    if (!pDoc->OnOpenDocument(path))
        return false;
    // FALSE keeps the path out of the recent-file list, as printing or publishing is not opening.
    pDoc->SetPathName(path, FALSE);
    m_pLoaded = std::move(pDoc);
    if (!m_historyTree.IsWindowVisible())
        RememberFolder(GetSelectedFolder());
    return true;
}

void CBrowserOpenDlg::PrintSelected()
{
    CWaitCursor wait;
    if (!LoadSelected())
        return;
    CPrintPropertySheet sheet;
    sheet.TakeCurrentPrinter();
    sheet.SetCurrentPage(1);
    // The sheet gets its values from the loaded document before DoModal shows it. The document is
    // released only after Print has returned, or at once if the sheet is cancelled.
    sheet.SetPageCount(m_pLoaded->GetPageCount());
    sheet.SetSeparations(m_pLoaded->GetPrintInfo().GetSeparations());
    if (sheet.DoModal() == IDOK)
        Print(sheet, nullptr);
    m_pLoaded.reset();
}

void CBrowserOpenDlg::PublishSelected()
{
    CWaitCursor wait;
    if (!LoadSelected())
        return;
    PublishDocumentAsPdf(*m_pLoaded, this, 1);
    // The document is needed only during the call above, so it is freed here instead of staying in
    // memory while the dialog is open.
    m_pLoaded.reset();
}

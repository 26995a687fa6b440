/*
 * Turns template sets listed in the machine registry into a category tree and an album, and opens
 * the document of the template the user picks. InitCaption loads the merged set into m_store;
 * CreateNavigation then builds the tree from it, each item carrying a raw pointer to its category.
 * A tree selection comes back through OnNotify to Refresh and FillAlbum, which copy the category's
 * templates into plain strings and hand them to a work item that posts album items. The set in
 * m_store must therefore be loaded before the tree is filled and must stay alive while the tree's
 * items point into it. The scratch browser follows the same path, but adds the user's files to the
 * set before the tree is built.
 */
#include "browser/BrowserTemplatesDlg.h"

#include "browser/templates/WizardTemplateVisitor.h"
#include "model/base/VersionString.h"

#include <Vectrine/BrowserRes.h>
#include <Vectrine/TemplateBrowsersRes.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <Common/Registry.h>
#include <Common/VersionString.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace Wizard;

namespace {

// The one slot for the scripted answer, shared by all the template dialogs: SetAnswer writes
// through the reference and OnInitDialog reads it.
CBrowserTemplatesDlg::Answer& BrowserAnswer()
{
    static CBrowserTemplatesDlg::Answer answer;
    return answer;
}

const QCRegistry& Machine() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine); }

// An empty path counts as missing without asking the system, and a directory does not count as a
// file.
bool IsFile(const CString& path)
{
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// One template as the album shows it.
struct TemplateEntry {
    CString name, label, preview, file;
};

// The "File" and "Preview" values of one template; a later attribute of a
// name replaces an earlier one.
class CTemplateFiles : public CWizardTemplateVisitor
{
public:
    int VisitWizardTemplateAttribute(const CWizardTemplateAttribute& attribute) override
    {
        // Names match whatever their case. The values are kept raw here; CCategoryTemplates
        // resolves their placeholders.
        if (attribute.GetName().CompareNoCase(L"File") == 0)
            file = attribute.GetValue();
        else if (attribute.GetName().CompareNoCase(L"Preview") == 0)
            preview = attribute.GetValue();
        return SkipChildren;
    }
    CString file, preview;
};

// The visible templates directly in a category; its sub-categories are
// passed over.
class CCategoryTemplates : public CWizardTemplateVisitor
{
public:
    explicit CCategoryTemplates(const CString& section) : m_section(section) {}
    // Paths are resolved while collecting, so the work item that gets the entries needs neither
    // the registry nor the template tree.
    int VisitWizardTemplate(const CWizardTemplate& source) override
    {
        if (!source.IsVisible())
            return SkipChildren;
        CTemplateFiles files;
        files.VisitChildren(&source);
        entries.push_back({ source.GetName(), source.GetLabel(),
                            CBrowserTemplatesDlg::ResolvePath(m_section, files.preview),
                            CBrowserTemplatesDlg::ResolvePath(m_section, files.file) });
        return SkipChildren;
    }
    int VisitWizardCategory(const CWizardCategory&) override { return SkipChildren; }
    std::vector<TemplateEntry> entries;

private:
    CString m_section;
};

// The categories as tree items: a hidden category, or one with nothing in
// it, is left out with everything below it.
class CPopulateTree : public CWizardTemplateVisitor
{
public:
    explicit CPopulateTree(CTreeCtrl& tree) : m_tree(tree) {}
    int VisitWizardCategory(const CWizardCategory& category) override
    {
        if (!category.IsVisible() || category.GetFirstChild() == nullptr)
            return SkipChildren;
        // The map holds the categories already inserted. A parent that is not in it, as for a
        // category directly under the set, puts the item at the root.
        const auto parent = m_items.find(category.GetParent());
        HTREEITEM hItem = m_tree.InsertItem(category.GetName(), parent != m_items.end() ? parent->second : TVI_ROOT, TVI_LAST);
        // Refresh casts this value back to a CWizardCategory pointer, so exactly that type must be
        // stored, not a pointer to a base class.
        m_tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(&category));
        m_items[&category] = hItem;
        // Zero, unlike SkipChildren, lets the traversal go down into the sub-categories, which
        // then find this item in the map.
        return 0;
    }
    int VisitWizardTemplate(const CWizardTemplate&) override { return SkipChildren; }

private:
    CTreeCtrl& m_tree;
    std::map<const CWizardTemplateObject*, HTREEITEM> m_items;
};

// The album's work: an item for each template, its preview read on the
// browser's thread.
class CTemplateThreadObject : public CBaseThreadObject
{
public:
    CTemplateThreadObject(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hItemLock,
                          std::vector<TemplateEntry> entries)
        : CBaseThreadObject(pHost, hCancel, hContinue, hItemLock, CString()), m_entries(std::move(entries))
    {
    }
    void ListItems() override
    {
        for (const TemplateEntry& entry : m_entries) {
            // Checked before each template, so that a stopped thread creates no further items; the
            // callback given to the item reports the same state.
            if (!IsRunning())
                break;
            Kernel::CPtr<CVectrineAlbumItem> item = new CVectrineAlbumItem(
                entry.name, entry.label, entry.preview, entry.file, [this] { return !IsRunning(); });
            // Stored before the post, so that the item is still held when the loop's own pointer
            // goes out of scope.
            m_items.push_back(item);
            if (m_pThread != nullptr)
                m_pThread->PostItemReady(item.Get());
        }
    }

private:
    std::vector<TemplateEntry> m_entries;
};

} // namespace

// The templates browser.

CBrowserTemplatesDlg::CBrowserTemplatesDlg(CWnd* pParent, const CString& section, bool designMode)
    : CBrowserBaseDlg(IDD_BROWSER, designMode, pParent), m_section(section), m_designMode(designMode)
{
    m_openAsUntitled = true;
}

// Replaces the previous answer; an empty function switches it off, since OnInitDialog tests it
// before calling.
void CBrowserTemplatesDlg::SetAnswer(Answer answer) { BrowserAnswer() = std::move(answer); }

// A value without a leading placeholder, with no closing percent sign, with an empty name or with
// a name the section does not list comes back unchanged. For "%ART%\a.x" the closing sign is at 4,
// so the name is "ART"; with that folder set to "C:\Art" the result is "C:\Art\a.x". No separator
// is added: the backslash must come from the value or the folder.
CString CBrowserTemplatesDlg::ResolvePath(const CString& section, const CString& value)
{
    if (value.GetLength() < 2 || value[0] != L'%')
        return value;
    const int end = value.Find(L'%', 1);
    if (end < 0)
        return value;
    const CString name = value.Mid(1, end - 1);
    const CString key = section + L"\\FOLDERS";
    std::vector<CString> names;
    // The name is looked up in the list first, so that an unknown one keeps its text instead of
    // being replaced by whatever a failed read gives.
    if (name.IsEmpty() || !Machine().GetValueNameList(key, names)
        || std::none_of(names.begin(), names.end(), [&](const CString& n) { return n.CompareNoCase(name) == 0; }))
        return value;
    return Machine().GetString(key, name) + value.Mid(end + 1);
}

// The caller owns the returned set. It is null when no listed file exists or none of them loads.
CWizardTemplates* CBrowserTemplatesDlg::LoadSection(const CString& section)
{
    const CString key = section + L"\\Files";
    std::vector<CString> names;
    std::vector<std::unique_ptr<CWizardTemplates>> sets;
    if (Machine().GetValueNameList(key, names))
        for (const CString& name : names) {
            const CString path = Machine().GetString(key, name);
            // A listed file that is not there is passed over in silence.
            if (!IsFile(path))
                continue;
            if (CWizardTemplates* pSet = LoadWizardTemplates(path))
                sets.emplace_back(pSet);
        }
    if (sets.empty())
        return nullptr;
    // Versions 3, 1, 2 become 1, 2, 3: the set of version 1 receives 2 and then 3. The sort is
    // stable, so sets of equal version keep the order in which the registry lists them.
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a->GetVersion() < b->GetVersion(); });
    for (size_t i = 1; i < sets.size(); ++i)
        sets.front()->Merge(*sets[i]);
    // Only the first set leaves the vector; the others are destroyed with it on return.
    return sets.front().release();
}

BOOL CBrowserTemplatesDlg::OnInitDialog()
{
    const BOOL result = CBrowserBaseDlg::OnInitDialog();
    // This is a copy, so an answer that calls SetAnswer does not destroy the function that is
    // running. A result of 0 leaves the dialog open for the user.
    if (Answer answer = BrowserAnswer()) {
        const int button = answer(*this);
        if (button == IDOK) {
            OnOK();
            // OK that could open nothing leaves a scripted run nowhere to go.
            if (GetSafeHwnd() != nullptr && IsWindowVisible())
                EndDialog(IDCANCEL);
        } else if (button != 0) {
            EndDialog(button);
        }
    }
    return result;
}

void CBrowserTemplatesDlg::InitCaption()
{
    SetIcons();
    SetWindowText(CString(MAKEINTRESOURCE(m_designMode ? IDS_TEMPLATES_CAPTION : IDS_SAMPLES_CAPTION)));
    // The store may end up without a set, which is why the code that reads GetWorking tests it for
    // null.
    m_store.SetTemplates(LoadSection(m_section));
}

void CBrowserTemplatesDlg::CreateNavigation()
{
    // The tree takes the left pane's place.
    CRect rect;
    GetDlgItem(IDC_BROWSER_TABS)->GetWindowRect(&rect);
    CRect tree;
    GetDlgItem(IDC_BROWSER_TREE_PLACE)->GetWindowRect(&tree);
    // Both rectangles are still in screen coordinates here, so one conversion after the union is
    // enough. Tabs at (10,10)-(200,30) and a tree place at (10,30)-(200,400) give a tree of
    // (10,10)-(200,400).
    rect.UnionRect(rect, tree);
    ScreenToClient(&rect);
    // TVS_SHOWSELALWAYS keeps the chosen category marked while the album has the focus;
    // TVS_SINGLEEXPAND opens the selected item and closes the one left.
    m_tree.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP | TVS_SINGLEEXPAND | TVS_SHOWSELALWAYS
                      | TVS_HASBUTTONS | TVS_LINESATROOT,
                  rect, this, IDC_BROWSER_FOLDER_TREE);
    m_tree.SetTextColor(0);
    // A null insert-after window means HWND_TOP, and SWP_NOZORDER is left out on purpose of the
    // call: the tree moves above its sibling controls without changing place or size.
    m_tree.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Fill();
}

// Populate is virtual and runs only when there is a set; without one the tree stays empty.
void CBrowserTemplatesDlg::Fill()
{
    m_tree.DeleteAllItems();
    if (m_store.GetWorking() != nullptr)
        Populate();
}

void CBrowserTemplatesDlg::Populate()
{
    if (const CWizardTemplates* pSet = m_store.GetWorking())
        CPopulateTree(m_tree).Traverse(*pSet);
}

void CBrowserTemplatesDlg::CreateAlbum()
{
    if (!m_designMode) {
        // The samples' album takes the tree's place too.
        CRect left, album;
        GetDlgItem(IDC_BROWSER_TABS)->GetWindowRect(&left);
        GetDlgItem(IDC_BROWSER_ALBUM)->GetWindowRect(&album);
        ScreenToClient(&left);
        ScreenToClient(&album);
        // Left and top come from the tabs, right and bottom from the album's own place. This is
        // done before the base class creates the album.
        GetDlgItem(IDC_BROWSER_ALBUM)->MoveWindow(CRect(left.left, left.top, album.right, album.bottom), FALSE);
    }
    CBrowserBaseDlg::CreateAlbum();
    m_album.SetLoD(QuarnUiGdi::Album::AlbumLoDMedium);
}

void CBrowserTemplatesDlg::Refresh(bool initial)
{
    if (initial) {
        for (UINT id : { UINT(IDC_BROWSER_THUMBNAILS), UINT(IDC_BROWSER_DETAILS), UINT(IDC_BROWSER_SEPARATOR),
                         UINT(IDC_BROWSER_OPEN), UINT(IDC_BROWSER_PRINT), UINT(IDC_BROWSER_PUBLISH),
                         UINT(IDC_BROWSER_SORT), UINT(IDC_BROWSER_FILTER), UINT(IDC_BROWSER_CLEAR_HISTORY),
                         UINT(IDC_BROWSER_HEADING) })
            if (CWnd* pWnd = GetDlgItem(id))
                pWnd->ShowWindow(SW_HIDE);
        const CWizardTemplates* pSet = m_store.GetWorking();
        if (pSet == nullptr || pSet->GetFirstChild() == nullptr)
            SetDlgItemText(IDC_BROWSER_HINT, CString(MAKEINTRESOURCE(IDS_TEMPLATES_NONE)));
        // Selecting the first category sends TVN_SELCHANGED, and OnNotify then calls
        // Refresh(false), which fills the album. Returning here keeps it from being filled a
        // second time.
        if (m_designMode && m_tree.GetSelectedItem() == nullptr && m_tree.GetRootItem() != nullptr) {
            m_tree.SelectItem(m_tree.GetRootItem());
            return;
        }
    }
    const CWizardCategory* pCategory = nullptr;
    if (m_designMode) {
        HTREEITEM hItem = m_tree.GetSelectedItem();
        pCategory = hItem != nullptr ? reinterpret_cast<const CWizardCategory*>(m_tree.GetItemData(hItem)) : nullptr;
    } else if (const CWizardTemplates* pSet = m_store.GetWorking()) {
        // The samples have no tree to choose from, so the first category directly under the set is
        // shown; children of other kinds fail the cast and are passed over.
        for (const CWizardTemplateObject* pChild = pSet->GetFirstChild(); pChild && !pCategory; pChild = pChild->GetNextSibling())
            pCategory = dynamic_cast<const CWizardCategory*>(pChild);
    }
    FillAlbum(pCategory);
}

// Without a category the album and the prompt stay as they are.
void CBrowserTemplatesDlg::FillAlbum(const CWizardCategory* pCategory)
{
    if (pCategory == nullptr)
        return;
    // What to say of a template whose document is not there: the nearest
    // label on the way up, else that no templates are installed.
    m_missingPrompt.Empty();
    for (const CWizardTemplateObject* pNode = pCategory; pNode != nullptr && m_missingPrompt.IsEmpty(); pNode = pNode->GetParent())
        m_missingPrompt = pNode->GetLabel();
    if (m_missingPrompt.IsEmpty())
        m_missingPrompt = LoadVersionString(IDS_TEMPLATES_MISSING);
    CWaitCursor wait;
    // The old work has to stop before the album is emptied, or it could still post items of the
    // previous category into the new list.
    StopThread();
    m_album.DeleteAll();
    CCategoryTemplates templates(m_section);
    templates.VisitChildren(pCategory);
    // The entries are moved into the work item, so the thread works on its own list and not on
    // this function's locals.
    RunWorkItem(new CTemplateThreadObject(this, m_hCancel, m_hContinue, m_hItemLock, std::move(templates.entries)));
    UpdateButtons();
}

BOOL CBrowserTemplatesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && m_tree.GetSafeHwnd() != nullptr && pHeader->hwndFrom == m_tree.GetSafeHwnd()
        && pHeader->code == TVN_SELCHANGEDW) {
        // Once the dialog is closing, a selection change no longer starts a new listing.
        if (!m_closing)
            Refresh(false);
        return TRUE;
    }
    return CBrowserBaseDlg::OnNotify(wParam, lParam, pResult);
}

void CBrowserTemplatesDlg::OnOK()
{
    const CString path = GetSelectedPath();
    if (path.IsEmpty())
        return;
    // A template on a disc that is not in the drive is asked for until it
    // is there or the user gives up; elsewhere a missing file ends here.
    while (!IsFile(path)) {
        // The first three characters are the drive's root: "D:\Art\a.x" gives "D:\". A shorter
        // path, or one on another kind of drive, returns with the dialog still open.
        if (path.GetLength() < 3 || ::GetDriveTypeW(path.Left(3)) != DRIVE_CDROM)
            return;
        if (MessageBox(m_missingPrompt, CString(MAKEINTRESOURCE(AFX_IDS_APP_TITLE)), MB_RETRYCANCEL | MB_ICONEXCLAMATION)
            != IDRETRY)
            return;
    }
    CWaitCursor wait;
    m_chosenPath = path;
    // A document that does not open leaves the dialog up, so the user can choose another.
    if (OpenDocument(path) == nullptr)
        return;
    EndDialog(IDOK);
}

// The start-from-scratch browser.

BEGIN_MESSAGE_MAP(CBrowserScratchDlg, CBrowserTemplatesDlg)
    ON_BN_CLICKED(IDC_BROWSER_CLEAR_HISTORY, &CBrowserScratchDlg::OnCustomPageSetup)
END_MESSAGE_MAP()

CBrowserScratchDlg::CBrowserScratchDlg(CWnd* pParent, const CString& section)
    : CBrowserTemplatesDlg(pParent, section, true)
{
}

void CBrowserScratchDlg::InitCaption()
{
    CBrowserTemplatesDlg::InitCaption();
    // The user's own templates are offered even where no page types are
    // installed.
    if (m_store.GetWorking() == nullptr)
        m_store.SetTemplates(new CWizardTemplates);
    SetWindowText(CString(MAKEINTRESOURCE(IDS_SCRATCH_CAPTION)));
}

void CBrowserScratchDlg::CreateAlbum()
{
    CBrowserTemplatesDlg::CreateAlbum();
    m_album.SetSortKey(QuarnUiGdi::Album::SortName);
}

void CBrowserScratchDlg::Refresh(bool initial)
{
    // The base class hides this button on the first refresh, so showing it again has to come
    // afterwards.
    CBrowserTemplatesDlg::Refresh(initial);
    if (initial)
        if (CWnd* pButton = GetDlgItem(IDC_BROWSER_CLEAR_HISTORY)) {
            pButton->SetWindowText(CString(MAKEINTRESOURCE(IDS_CUSTOM_PAGE_SETUP)));
            // The button grows to its longer text.
            CRect rect;
            pButton->GetWindowRect(&rect);
            ScreenToClient(&rect);
            CClientDC dc(pButton);
            // A fresh device context has the system font; the text must be measured in the
            // button's own font. A text 120 wide asks for 136, so a button 90 wide grows to the
            // right while its left edge stays.
            CFont* pOld = dc.SelectObject(pButton->GetFont());
            const int wanted = dc.GetTextExtent(CString(MAKEINTRESOURCE(IDS_CUSTOM_PAGE_SETUP))).cx + 16;
            dc.SelectObject(pOld);
            if (rect.Width() < wanted)
                pButton->SetWindowPos(nullptr, 0, 0, wanted, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            pButton->EnableWindow(TRUE);
            pButton->ShowWindow(SW_SHOW);
        }
}

// Ends with IDOK without going through OnOK, so no document is opened; IsCustomPageSetup tells the
// caller which of the two happened.
void CBrowserScratchDlg::OnCustomPageSetup()
{
    m_customPageSetup = true;
    EndDialog(IDOK);
}

// The files go into the working set itself and not just into the tree, so one run per loaded set
// is enough. The user's folder comes first; if it yields files, the shared folder's are appended
// to the same category.
void CBrowserScratchDlg::Populate()
{
    CWizardTemplates* pSet = m_store.GetWorking();
    if (pSet == nullptr)
        return;
    const CString myTemplates(MAKEINTRESOURCE(IDS_MY_TEMPLATES_FOLDER));
    CString folder;
    if (QCAppUserFile::Instance().GetUserFolderName(myTemplates, folder, FALSE))
        CollectUserTemplates(*pSet, folder);
    CString shared = Machine().GetString(L"Directories", L"PAGETYPESDIR");
    if (!shared.IsEmpty()) {
        // Either form of the directory works: "D:\Types" and "D:\Types\" lead to the same folder.
        if (shared[shared.GetLength() - 1] != L'\\')
            shared += L'\\';
        CollectUserTemplates(*pSet, shared + myTemplates);
    }
    CBrowserTemplatesDlg::Populate();
}

void CBrowserScratchDlg::CollectUserTemplates(CWizardTemplates& set, const CString& folder)
{
    const CString documentExtension = QCVersionString::Expand(L"%=FileExtensionDocument%");
    const CString templateExtension = QCVersionString::Expand(L"%=FileExtensionTemplate%");
    std::vector<CString> files;
    WIN32_FIND_DATAW found {};
    CString pattern = folder;
    // With its closing backslash the pattern serves both for the search and as the prefix of each
    // path found.
    if (!pattern.IsEmpty() && pattern[pattern.GetLength() - 1] != L'\\')
        pattern += L'\\';
    // A folder that cannot be searched, such as one that does not exist, leaves the set unchanged.
    HANDLE find = ::FindFirstFileW(pattern + L"*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // In a do-while loop, continue goes on to the condition, so FindNextFileW still advances
        // past the directory.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const CString path = pattern + found.cFileName;
        const CString extension = QCFileName::GetExt(path);
        if (extension.CompareNoCase(documentExtension) == 0 || extension.CompareNoCase(templateExtension) == 0)
            files.push_back(path);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    // Returning here avoids adding a category with nothing in it.
    if (files.empty())
        return;
    // All paths share the same folder, so this orders them by file name, ignoring case.
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    const CString myTemplates(MAKEINTRESOURCE(IDS_MY_TEMPLATES_FOLDER));
    // Only the first child is looked at. An empty set, or a first child that is not a category,
    // gives null and so a new category.
    CWizardCategory* pCategory = dynamic_cast<CWizardCategory*>(set.GetFirstChild());
    const bool isNew = pCategory == nullptr || pCategory->GetName().CompareNoCase(myTemplates) != 0;
    if (isNew) {
        pCategory = new CWizardCategory;
        pCategory->SetName(myTemplates);
    }
    for (const CString& path : files) {
        auto* pTemplate = new CWizardTemplate;
        pTemplate->SetName(QCFileName::GetName(path));
        auto* pFile = new CWizardTemplateAttribute;
        pFile->SetName(L"File");
        // A full path has no leading percent sign, so ResolvePath later passes it through. No
        // "Preview" is added, which leaves the entry's preview path empty.
        pFile->SetValue(path);
        pTemplate->AppendChild(pFile);
        pCategory->AppendChild(pTemplate);
    }
    // An existing category is already in the set and must not be inserted again. Being first lets
    // the next call find a new one, and makes it the tree's first item, which Refresh selects at
    // the start.
    if (isNew)
        set.PrependChild(pCategory);
}

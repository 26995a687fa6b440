// The Gallery pane's category tree: the built-in gallery and the user's
// portfolio read from their folders, the remembered location, and the
// category and folder commands.
#include "studio/panes/GalleryPane.h"

#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "model/settings/Preferences.h"
#include "studio/frame/CollectionNames.h"
#include "studio/panes/PortfolioCategoryDlg.h"

#include <Common/FileName.h>
#include <Common/ResString.h>
#include <QUI/MenuMgr.h>

#include <cwchar>
#include <vector>

// An empty folder stays empty, so that a root that is not set can still be told by IsEmpty.
// "C:\Designs" becomes "C:\Designs\"; a path that ends in either kind of slash is returned
// unchanged.
CString GalleryPane::WithSeparator(CString folder)
{
    if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/")
        folder += L"\\";
    return folder;
}

// Takes off several trailing slashes of either kind but leaves at least one character, so a lone
// "\" remains.
CString GalleryPane::WithoutSeparator(CString folder)
{
    while (folder.GetLength() > 1 && (folder.Right(1) == L"\\" || folder.Right(1) == L"/"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

// The root must end with a separator; without it, "C:\Designs2\a" would pass as inside
// "C:\Designs". With the root "C:\Designs\" the path "c:/designs/Cards" passes the comparison, and
// "Cards" is what IsSafeRelativeName then checks. An empty root contains nothing.
bool GalleryPane::IsInsideRoot(const CString& path, const CString& root)
{
    if (root.IsEmpty() || path.GetLength() <= root.GetLength())
        return false;
    CString head = path.Left(root.GetLength());
    CString base = root;
    // The slashes are made alike in the copies only; the length stays the same, so the cut at the
    // root's length still fits the path.
    head.Replace(L'/', L'\\');
    base.Replace(L'/', L'\\');
    return head.CompareNoCase(base) == 0 && QCFileName::IsSafeRelativeName(path.Mid(root.GetLength()));
}

void GalleryPane::ShowMessage(UINT id, const CString& argument)
{
    CString text;
    AfxFormatString1(text, id, argument);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// --- items ----------------------------------------------------------------------------------------

HTREEITEM GalleryPane::InsertItem(const CString& text, int image, const CString* path, HTREEITEM parent)
{
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    // A null parent puts the item at the top level. TVI_LAST keeps the order of insertion, and
    // FillCategoryTree relies on that for its two roots.
    HTREEITEM item = tree.InsertItem(text, image, image, parent != nullptr ? parent : TVI_ROOT, TVI_LAST);
    // The item owns this copy of the path. The tree control does not free it, so ClearItemData
    // must run before items are deleted.
    if (item != nullptr && path != nullptr)
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(new CString(*path)));
    return item;
}

// A null result also marks the item as a folder or the gallery root, and much of the code here
// uses it as that test. The string belongs to the item and is gone after ClearItemData, so a
// caller that refills the tree must copy it first.
const CString* GalleryPane::GetPathString(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    return reinterpret_cast<const CString*>(m_tree.GetTreeCtrl().GetItemData(item));
}

// Frees the strings of the given item, of the siblings after it and of everything below them. The
// data is set to 0 after the delete, so a second pass deletes null, which does nothing.
void GalleryPane::ClearItemData(HTREEITEM first)
{
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    for (HTREEITEM item = first; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        delete reinterpret_cast<CString*>(tree.GetItemData(item));
        tree.SetItemData(item, 0);
        ClearItemData(tree.GetChildItem(item));
    }
}

void GalleryPane::ClearItemData()
{
    // The test allows a call when the tree has no window.
    if (m_tree.GetTreeCtrl().GetSafeHwnd() != nullptr)
        ClearItemData(m_tree.GetTreeCtrl().GetRootItem());
}

HTREEITEM GalleryPane::GetCurrentItem() const
{
    // While the list is open the tree's highlighted item counts, which may differ from the one
    // chosen in the box.
    return m_tree.IsDroppedDown() ? m_tree.GetTreeCtrl().GetSelectedItem() : m_tree.GetSelectedItem();
}

// Climbs from the item to the top level and answers false on meeting the gallery root; an item
// that never meets it counts as the user's. Null stands for the item chosen in the box.
bool GalleryPane::IsUserItem(HTREEITEM item) const
{
    if (item == nullptr)
        item = m_tree.GetSelectedItem();
    if (item == nullptr)
        return false;
    const CTreeCtrl& tree = m_tree.GetTreeCtrl();
    for (; item != nullptr; item = tree.GetParentItem(item))
        if (item == m_galleryRoot)
            return false;
    return true;
}

bool GalleryPane::CanEditItem(HTREEITEM item) const
{
    // Null must be refused here first, since IsUserItem would take it for the chosen item and
    // answer for that one.
    return item != nullptr && IsUserItem(item) && item != m_myDesignsRoot;
}

// Builds the path from the item's text upwards. For "Round" in the folder "Logos" under the user's
// root "C:\Designs\", the path grows from "Round" to "Logos\Round" and, on reaching the root, to
// "C:\Designs\Logos\Round". The result has no separator at its end, for the roots too.
CString GalleryPane::GetFolderPath(HTREEITEM item) const
{
    if (item == nullptr)
        return CString();
    const CTreeCtrl& tree = m_tree.GetTreeCtrl();
    if (item == m_galleryRoot)
        return WithoutSeparator(m_builtinRoot);
    if (item == m_myDesignsRoot)
        return WithoutSeparator(m_userRoot);
    CString path = tree.GetItemText(item);
    for (HTREEITEM parent = tree.GetParentItem(item); parent != nullptr; parent = tree.GetParentItem(parent)) {
        if (parent == m_galleryRoot)
            return m_builtinRoot + path;
        if (parent == m_myDesignsRoot)
            return m_userRoot + path;
        path = tree.GetItemText(parent) + L"\\" + path;
    }
    return path;
}

// For a category stored as "C:\Designs\Logos\Round.vnd", withFile gives that path, and without it
// the folder "C:\Designs\Logos". For a folder item the flag makes no difference.
CString GalleryPane::GetItemPath(HTREEITEM item, bool withFile) const
{
    if (const CString* pPath = GetPathString(item))
        return withFile ? *pPath : WithoutSeparator(QCFileName::GetPath(*pPath));
    return GetFolderPath(item);
}

HTREEITEM GalleryPane::GetParentForNewItem(HTREEITEM item) const
{
    // A new item beside a category goes into that category's folder. The "My Designs" root has a
    // path string as well, but it is a container with no parent, so it is returned itself.
    if (item != nullptr && GetPathString(item) != nullptr && item != m_myDesignsRoot)
        return m_tree.GetTreeCtrl().GetParentItem(item);
    return item;
}

// Looks at direct children only and ignores case, as Windows file names do. When a folder and a
// category show the same text, the first in the tree is taken.
HTREEITEM GalleryPane::FindChildItem(HTREEITEM parent, LPCTSTR text) const
{
    if (parent == nullptr || text == nullptr)
        return nullptr;
    const CTreeCtrl& tree = m_tree.GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child).CompareNoCase(text) == 0)
            return child;
    return nullptr;
}

HTREEITEM GalleryPane::FindFirstCategoryItem(HTREEITEM item)
{
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    // A category at the current level wins over deeper ones. When the level has none, its first
    // item is opened and the search goes on among that item's children; it ends with null when
    // there are no children.
    while (item != nullptr) {
        for (HTREEITEM sibling = item; sibling != nullptr; sibling = tree.GetNextSiblingItem(sibling))
            if (GetPathString(sibling) != nullptr)
                return sibling;
        tree.Expand(item, TVE_EXPAND);
        item = tree.GetChildItem(item);
    }
    return nullptr;
}

// Writes the place of an item as text that outlives the tree's handles. "Round" in "Logos" under
// "My Designs" gives "1\Logos\Round\", and the root alone gives "1\"; FillCategoryTree reads this
// form back.
CString GalleryPane::GetSelectionLocationOf(HTREEITEM item) const
{
    if (item == nullptr)
        return CString();
    const CTreeCtrl& tree = m_tree.GetTreeCtrl();
    std::vector<CString> texts;
    HTREEITEM root = item;
    // Texts are gathered from the item upwards and read in reverse below. The top item's text is
    // left out: the leading digit stands for it, so the location does not depend on how the root
    // is worded.
    for (HTREEITEM parent = tree.GetParentItem(root); parent != nullptr; parent = tree.GetParentItem(parent)) {
        texts.push_back(tree.GetItemText(root));
        root = parent;
    }
    CString location = root == m_myDesignsRoot ? L"1\\" : L"0\\";
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        location += *it + L"\\";
    return location;
}

// --- filling --------------------------------------------------------------------------------------

void GalleryPane::AddFolderItems(const CString& folder, HTREEITEM parent)
{
    // With an empty folder the pattern would be "*.*" alone, which lists the current directory of
    // the process.
    if (folder.IsEmpty())
        return;
    WIN32_FIND_DATAW data {};
    HANDLE find = ::FindFirstFileW(folder + L"*.*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = data.cFileName;
        // Both names come up in a directory listing; following them would make the recursion read
        // the same folder again or climb to its parent.
        if (name == L"." || name == L"..")
            continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            HTREEITEM item = InsertItem(name, ImageFolder, nullptr, parent);
            // The separator is part of the rule for this method: names are joined straight to the
            // folder's text.
            AddFolderItems(folder + name + L"\\", item);
        } else {
            const CString path = folder + name;
            InsertItem(QCFileName::GetName(path), ImageCategory, &path, parent);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

// Reads both trees from disk again. Every item handle and path string from before is invalid
// afterwards, so callers must find their items anew. With restore false nothing is selected, and
// the caller has to do it.
void GalleryPane::FillCategoryTree(bool restore)
{
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    // The strings go first: once the items are deleted, nothing points to them any more.
    ClearItemData();
    m_tree.DeleteAllItems();
    m_galleryRoot = InsertItem(QCResString(IDS_PORTFOLIO_GALLERY_ROOT), ImageRoot, nullptr, nullptr);
    AddFolderItems(m_builtinRoot, m_galleryRoot);
    const CString defaultPath = DefaultCategoryPath();
    // This root carries the path of the default category, so choosing it opens that category
    // instead of searching for the first one below it.
    m_myDesignsRoot = InsertItem(QCFileName::GetName(defaultPath), ImageRoot, &defaultPath, nullptr);
    AddFolderItems(m_userRoot, m_myDesignsRoot);
    // The root stands for the default category; it is not listed again.
    const CString myDesigns = QCResString(IDS_PORTFOLIO_MY_DESIGNS);
    for (HTREEITEM child = tree.GetChildItem(m_myDesignsRoot); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        if (tree.GetItemText(child) == myDesigns) {
            ClearItemData(child);
            delete reinterpret_cast<CString*>(tree.GetItemData(child));
            tree.SetItemData(child, 0);
            tree.DeleteItem(child);
            break;
        }
    }
    tree.SetItemState(m_galleryRoot, TVIS_BOLD, TVIS_BOLD);
    tree.SetItemState(m_myDesignsRoot, TVIS_BOLD, TVIS_BOLD);
    if (!restore)
        return;
    HTREEITEM found = nullptr;
    if (!m_selectionLocation.IsEmpty()) {
        bool first = true;
        bool missing = false;
        int start = 0;
        CString field;
        // "1\Logos\Round\" is read as "1", which picks the user's root, then "Logos" among its
        // children and "Round" among those of "Logos". An empty field ends the loop. A name that
        // is not found stops it, and the whole location is given up rather than half followed.
        while (!missing && !(field = m_selectionLocation.Tokenize(L"\\", start)).IsEmpty()) {
            if (first) {
                found = std::wcstol(field, nullptr, 10) != 0 ? m_myDesignsRoot : m_galleryRoot;
                first = false;
            } else {
                found = FindChildItem(found, field);
                missing = found == nullptr;
            }
        }
        if (missing)
            found = nullptr;
    }
    // The first root item is the gallery, as it was inserted first; it serves when there is no
    // location or its item has gone.
    m_tree.SelectItem(found != nullptr ? found : tree.GetRootItem());
}

void GalleryPane::ShowLocation(const CString& location)
{
    // The location must be set first, as FillCategoryTree reads the member and takes no argument
    // for it.
    m_selectionLocation = location;
    FillCategoryTree(true);
}

void GalleryPane::OnTreeSelChange()
{
    OnCategoryChanged();
}

void GalleryPane::OnCategoryChanged()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (item == nullptr)
        return;
    // A folder or the gallery root has no drawing to show, so the choice moves on to the first
    // category found below it.
    if (GetPathString(item) == nullptr) {
        m_tree.GetTreeCtrl().Expand(item, TVE_EXPAND);
        HTREEITEM category = FindFirstCategoryItem(m_tree.GetTreeCtrl().GetChildItem(item));
        if (category == nullptr) {
            // With no category below, the path is emptied so that SaveCategory refuses, even
            // though the previous document may still be open. The folder itself is remembered as
            // the location.
            m_categoryPath.Empty();
            EmptyGrid(true);
            m_selectionLocation = GetSelectionLocationOf(m_tree.GetSelectedItem());
            FocusView();
            return;
        }
        m_tree.SelectItem(category);
        item = category;
    }
    // A copy, because the string belongs to the tree item and would go with it if the tree were
    // filled again.
    const CString path = *GetPathString(item);
    if (!QCFileName::IsFolder(path))
        LoadCategory(path);
    // Taken from the selected item, which is the category when the choice moved on from a folder.
    m_selectionLocation = GetSelectionLocationOf(m_tree.GetSelectedItem());
    FocusView();
}

// --- commands -------------------------------------------------------------------------------------

UINT GalleryPane::GetMenuState(UINT commandId)
{
    if (commandId != ID_GALLERY_DELETE_CATEGORY_OR_FOLDER && commandId != ID_GALLERY_RENAME_CATEGORY)
        return 0;
    // Asks about the same item that the delete and rename commands will act on, so the menu and
    // the commands agree.
    return CanEditItem(GetCurrentItem()) ? 0 : MF_GRAYED;
}

void GalleryPane::OnCategoryMenu(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineGalleryCategory");
    if (hMenu == nullptr)
        return;
    // A state of 0 is MF_ENABLED, so an editable item gets its commands back if the menu had them
    // grey.
    for (UINT id : { ID_GALLERY_RENAME_CATEGORY, ID_GALLERY_DELETE_CATEGORY_OR_FOLDER })
        ::EnableMenuItem(hMenu, id, MF_BYCOMMAND | GetMenuState(id));
    CPoint point;
    ::GetCursorPos(&point);
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, point.x, point.y, 0, GetSafeHwnd(), nullptr);
    ::DestroyMenu(hMenu);
}

void GalleryPane::OnAddCategory()
{
    if (m_userRoot.IsEmpty())
        return;
    HTREEITEM item = GetCurrentItem();
    const bool user = item != nullptr && IsUserItem(item);
    // From the built-in gallery, or with nothing chosen, the new category goes to the top of the
    // user's own folder.
    const CString folder = user ? WithSeparator(GetItemPath(item, false)) : m_userRoot;
    // IsInsideRoot refuses the root itself, yet a category may be made directly in it. The added
    // letter turns the question into one about a file in that folder.
    if (!IsInsideRoot(folder + L"x", m_userRoot))
        return;
    const CString base = QCResString(IDS_PORTFOLIO_MY_DESIGNS);
    CString proposed;
    // Proposes the first free number: with "My Designs 1.vnd" present and no second one, the
    // dialog opens with "My Designs 2".
    for (int n = 1;; ++n) {
        proposed.Format(L"%s %d", static_cast<LPCWSTR>(base), n);
        if (!QCFileName::Exists(folder + proposed + kCategoryExtension))
            break;
    }
    PortfolioCategoryDlg dialog(proposed, folder, false, false, CString(), CString(), this);
    if (dialog.DoModal() != IDOK) {
        FocusView();
        return;
    }
    // The parent is not null in either case, which is what makes CreateCategory add the item and
    // show the new category.
    HTREEITEM parent = user ? GetParentForNewItem(item) : m_myDesignsRoot;
    CreateCategory(folder, dialog.GetName(), parent);
}

void GalleryPane::OnAddFolder()
{
    if (m_userRoot.IsEmpty())
        return;
    HTREEITEM item = GetCurrentItem();
    const bool user = item != nullptr && IsUserItem(item);
    const CString folder = WithSeparator(user ? GetItemPath(item, false) : m_userRoot);
    PortfolioCategoryDlg dialog(CString(), folder, false, true, CString(), CString(), this);
    if (dialog.DoModal() != IDOK) {
        FocusView();
        return;
    }
    const CString path = folder + dialog.GetName();
    // Tested after the dialog because the name typed there is part of the path and could lead out
    // of the user's folder.
    if (!IsInsideRoot(path, m_userRoot))
        return;
    // A file of that name blocks the folder just as another folder does.
    if (QCFileName::IsFolder(path) || QCFileName::Exists(path)) {
        AfxMessageBox(IDS_PORTFOLIO_FOLDER_EXISTS, MB_OK, static_cast<UINT>(-1));
        return;
    }
    if (!::CreateDirectoryW(path, nullptr)) {
        AfxMessageBox(IDS_UNABLE_TO_CREATE_FOLDER, MB_OK, static_cast<UINT>(-1));
        return;
    }
    HTREEITEM parent = user ? GetParentForNewItem(item) : m_myDesignsRoot;
    HTREEITEM added = InsertItem(dialog.GetName(), ImageFolder, nullptr, parent);
    m_tree.SelectItem(added);
    // The new folder holds no category, so the path is emptied and the grid disabled, just as
    // OnCategoryChanged does for an empty folder.
    m_categoryPath.Empty();
    EmptyGrid(true);
    m_selectionLocation = GetSelectionLocationOf(added);
    FocusView();
}

void GalleryPane::OnRenameCategory()
{
    HTREEITEM item = GetCurrentItem();
    if (!CanEditItem(item))
        return;
    // Folders and categories share this command; the flag decides the dialog's wording and whether
    // the extension is added to the new name.
    const bool folderItem = GetPathString(item) == nullptr;
    const CString path = GetItemPath(item, true);
    const CString oldName = QCFileName::GetName(path);
    const CString folder = WithSeparator(QCFileName::GetPath(path));
    PortfolioCategoryDlg dialog(oldName, folder, true, folderItem, CString(), CString(), this);
    if (dialog.DoModal() != IDOK || dialog.GetName() == oldName)
        return;
    // The loaded category may be the file to be moved or lie within the folder. It is closed
    // before the move, so that no open document keeps the old path.
    CloseCategory();
    const CString target = folder + dialog.GetName() + (folderItem ? CString(L"\\") : CString(kCategoryExtension));
    // A rename never replaces a category or folder that is there.
    const CString bare = WithoutSeparator(target);
    const bool taken = QCFileName::Exists(bare) || QCFileName::IsFolder(bare);
    // Both ends of the move must lie inside the user's folder, the new one as well because its
    // name was typed.
    const bool inside = IsInsideRoot(path, m_userRoot) && IsInsideRoot(bare, m_userRoot);
    if (taken || !inside || !::MoveFileW(path, bare)) {
        ShowMessage(IDS_PORTFOLIO_RENAME_FAILED, path);
        // The tree was not refilled, so the handle is still good. The category was closed above
        // and has to be loaded again.
        m_tree.SelectItem(item);
        OnCategoryChanged();
        return;
    }
    // From here on item is invalid, and the renamed entry is looked up by its text. The refill
    // selects nothing, as the remembered location may still hold the old name.
    FillCategoryTree(false);
    HTREEITEM renamed = m_tree.FindItem(dialog.GetName());
    m_tree.SelectItem(renamed);
    OnCategoryChanged();
}

void GalleryPane::OnDeleteCategory()
{
    HTREEITEM item = GetCurrentItem();
    if (!CanEditItem(item))
        return;
    const CString* pPath = GetPathString(item);
    // The text and the folder's path are read before anything is deleted; the messages below still
    // need them.
    const CString text = m_tree.GetTreeCtrl().GetItemText(item);
    const CString folderPath = pPath == nullptr ? GetFolderPath(item) : CString();
    // A folder that holds anything is always asked about.
    const bool hasContents = pPath == nullptr && m_tree.GetTreeCtrl().GetChildItem(item) != nullptr;
    // The preference can switch the question off for categories and empty folders, but not for a
    // folder with items in it.
    if (CPreferences::Files().IsPortfolioConfirmCategoryDelete() || hasContents) {
        CString prompt;
        AfxFormatString1(prompt, pPath != nullptr ? IDS_PORTFOLIO_DELETE_CATEGORY : IDS_PORTFOLIO_DELETE_FOLDER, text);
        if (AfxMessageBox(prompt, MB_OKCANCEL) != IDOK)
            return;
    }
    // Closed before the deletion, since the loaded category may be the file itself or lie in the
    // folder.
    CloseCategory();
    if (pPath != nullptr) {
        // The path is tested first, so a file outside the user's folder is not touched and gives
        // the same message as a failed deletion.
        if (!IsInsideRoot(*pPath, m_userRoot) || !::DeleteFileW(*pPath))
            ShowMessage(IDS_PORTFOLIO_DELETE_CATEGORY_FAILED, text);
    } else if (!IsInsideRoot(folderPath, m_userRoot) ||
               // A folder that is itself a link goes as a link.
               (!::DeleteFileW(folderPath) && !QCFileName::DeleteFolderTree(folderPath))) {
        ShowMessage(IDS_PORTFOLIO_DELETE_FOLDER_FAILED, text);
    }
    // Emptied only now, because CloseCategory still uses the path.
    m_categoryPath.Empty();
    // Runs after a failed deletion as well, so the tree shows what is really on disk. If the
    // remembered item has gone, the first root is selected, and the call below shows its first
    // category. pPath is invalid from here on.
    FillCategoryTree(true);
    OnCategoryChanged();
}

/*
 * Keeps three things in step: a tree of folders and category files, the one table loaded from such
 * a file, and a grid whose cells point at that table's effects. A selection runs through
 * OnCategoryChanged, which loads the table and refills the grid. Cells must go before the table
 * they point into, so code that replaces or drops the table empties the grid first. LoadTable
 * saves the outgoing table, so after a folder rename or a deletion ForgetTable has to come before
 * the next load. Clicks and drops pass the cell's effects to the main window.
 */
#include "studio/panes/StylesPane.h"

#include "Vectrine/SharedControlsRes.h"
#include "Vectrine/ColourPanesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "Vectrine/StudioRes.h"
#include "dialogs/document/NameDialogs.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/InstantEffect.h"
#include "model/tables/gallery/InstantEffectsTable.h"
#include "studio/colour/SwatchPaneParts.h"
#include "dialogs/controls/InstantEffectsGridCell.h"
#include "studio/panes/PortfolioCategoryDlg.h"
#include "studio/panes/PortfolioDesignDlg.h"
#include "view/VectrineView.h"

#include <Common/FileName.h>
#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <Raster/LayerEffects.h>

IMPLEMENT_DYNCREATE(StylesPane, VNDockPane)

BEGIN_MESSAGE_MAP(StylesPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND_RANGE(ID_SWATCH_SMALL, ID_SWATCH_SMALL, &StylesPane::OnViewSize)
    ON_COMMAND_RANGE(ID_SWATCH_LARGE, ID_SWATCH_LIST, &StylesPane::OnViewSize)
    ON_COMMAND(ID_STYLES_ADD_CATEGORY, &StylesPane::OnAddCategory)
    ON_COMMAND(ID_STYLES_ADD_FOLDER, &StylesPane::OnAddFolder)
    ON_COMMAND(ID_STYLES_RENAME_CATEGORY, &StylesPane::OnRenameCategory)
    ON_COMMAND(ID_STYLES_DELETE_CATEGORY, &StylesPane::OnDeleteCategory)
    ON_COMMAND(ID_GALLERY_DELETE_DESIGN, &StylesPane::OnDeleteStyle)
    ON_COMMAND(ID_GALLERY_RENAME_DESIGN, &StylesPane::OnRenameStyle)
    ON_CONTROL(QUITreeComboBox::SelChanged, IDC_STYLES_TREE, &StylesPane::OnTreeSelChange)
    ON_NOTIFY(QUITreeComboBox::ContextClick, IDC_STYLES_TREE, &StylesPane::OnCategoryMenu)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Clicked, IDC_STYLES_GRID, &StylesPane::OnStyleClick)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Dragging, IDC_STYLES_GRID, &StylesPane::OnStyleDragCursor)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Dropped, IDC_STYLES_GRID, &StylesPane::OnStyleDrop)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::RightClicked, IDC_STYLES_GRID, &StylesPane::OnStyleMenu)
END_MESSAGE_MAP()

namespace {

// Cell sizes of the three views. The preference stores the small or large size itself, but -1 for
// the list.
constexpr int kStyleListSize = 32;
constexpr int kStyleSmallSize = 48;
constexpr int kStyleLargeSize = 72;

CString FormatWith(UINT id, const CString& argument)
{
    // The cast matters because Format takes variable arguments and expects a plain string pointer
    // for a text placeholder.
    CString text;
    text.Format(QCResString(id), static_cast<LPCWSTR>(argument));
    return text;
}

// The folder part of a relative path ("" at the top level).
CString FolderPart(const CString& relative)
{
    // Cuts at the last backslash: "Soft\Glow" gives "Soft", and "Glow" gives an empty string.
    const int cut = relative.ReverseFind(L'\\');
    return cut < 0 ? CString() : relative.Left(cut);
}

CString JoinRelative(const CString& folder, const CString& name)
{
    return folder.IsEmpty() ? name : folder + L"\\" + name;
}

// Whether the effects folder (or its sub-folder) lists a file or folder of
// that name.
bool IsNameTaken(const CString& folder, const CString& name)
{
    // Files and folders are both compared without regard to case, so "glow" counts as taken when
    // "Glow" exists. A folder that can't be listed counts as having no such name.
    CStringList folders;
    CStringList files;
    if (!CInstantEffectsTable::ListFolder(folders, files, folder.IsEmpty() ? nullptr : static_cast<LPCTSTR>(folder)))
        return false;
    for (const CStringList* pList : { &folders, &files })
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
            if (pList->GetNext(pos).CompareNoCase(name) == 0)
                return true;
    return false;
}

} // namespace

StylesPane::StylesPane()
    : VNDockPane(IDS_PANE_EFFECTS, CSize(250, 150), CSize(250, 500), CSize(250, 1000)),
      m_pNoneEffect(std::make_unique<CInstantEffect>(QCResString(IDS_NONE), nullptr, false))
{
}

StylesPane::~StylesPane()
{
    // The grid's cells point into the table: they go first.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    m_grid.RemoveAll();
}

// The pane shows nothing of the document.
void StylesPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT StylesPane::GetTabCommandID() const { return ID_TAB_EFFECTS; }

HMENU StylesPane::GetContextMenu()
{
    // The category commands are added to the swatch menu, so they can be reached from the pane's
    // menu as well as from the tree's own.
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatch");
    if (hMenu != nullptr)
        AppendNamedMenuItems(hMenu, L"VectrineStudioStylesCategory");
    return hMenu;
}

int StylesPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    m_showNone = true;
    m_images.Create(14, 14, ILC_COLOR32 | ILC_MASK, 2, 0);
    // The order of the bitmaps must follow the Image enum, category first and folder second, since
    // FillTree passes those values as image indexes. White is the transparent colour.
    for (UINT id : { IDB_STYLE_CATEGORY, IDB_GALLERY_FOLDER }) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(id))
            m_images.Add(&bitmap, RGB(255, 255, 255));
    }
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_STYLES_TREE))
        return -1;
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    m_tree.SetFont(pFont);
    m_tree.GetTreeCtrl().SetFont(pFont);
    m_tree.GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, IDC_STYLES_GRID))
        return -1;
    // The style under the pointer lights up as the selected one does.
    m_grid.EnableHoverHighlight(true);
    m_cellSize = CPreferences::Panes().GetStylePaneView();
    // -1 stands for the list view; zero or another negative value falls back to small cells, and a
    // positive value is used as the cell size as it is.
    if (m_cellSize == -1) {
        m_cellSize = kStyleListSize;
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    } else if (m_cellSize <= 0) {
        m_cellSize = kStyleSmallSize;
    }
    // This comes last because selecting a category fills the grid, which has to exist by then.
    RefillTree(true);
    return 0;
}

void StylesPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // The grid is created after the tree, so its window handle shows that both can be placed.
    if (cx <= 0 || cy <= 0 || m_grid.GetSafeHwnd() == nullptr)
        return;
    m_tree.MoveWindow(5, 5, cx - 10, QUITreeComboBox::BoxHeight);
    m_tree.SetDroppedWidth(cx - 10);
    // The grid starts below the combo and leaves a margin of 5 on the other sides: a height of 500
    // gives 465, ending at 495.
    m_grid.MoveWindow(5, 30, cx - 10, cy - 35);
    UpdateGridLayout();
}

void StylesPane::UpdateGridLayout()
{
    m_grid.SetCellSize(m_cellSize);
}

void StylesPane::OnViewSize(UINT commandId)
{
    CPanePrefs& prefs = CPreferences::Panes();
    // The list is saved as -1 and not as its cell size, so that OnCreate can tell it from a grid
    // view and set the list style again. An id that is neither list nor small means large cells.
    if (commandId == ID_SWATCH_LIST) {
        prefs.SetStylePaneView(-1);
        m_cellSize = kStyleListSize;
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    } else {
        m_cellSize = commandId == ID_SWATCH_SMALL ? kStyleSmallSize : kStyleLargeSize;
        prefs.SetStylePaneView(m_cellSize);
        m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
    }
    UpdateGridLayout();
}

void StylesPane::FocusView()
{
    // Hands the keyboard back to the drawing after a click or a category change, provided the view
    // still has a window.
    if (CVectrineView* pView = GetView(); pView != nullptr && pView->GetSafeHwnd() != nullptr)
        pView->SetFocus();
}

// --- the tree -------------------------------------------------------------------------------------

bool StylesPane::IsFolderItem(HTREEITEM item) const
{
    // FillTree stores 1 as the item data of a folder and 0 for a category file. A null item is not
    // a folder.
    return item != nullptr && m_tree.GetTreeCtrl().GetItemData(item) == 1;
}

HTREEITEM StylesPane::GetCurrentItem() const
{
    // While the combo is dropped down, its tree may highlight another item than the one chosen,
    // and commands are meant for the highlighted one. OnRenameCategory therefore has to handle the
    // two being different.
    return m_tree.IsDroppedDown() ? m_tree.GetTreeCtrl().GetSelectedItem() : m_tree.GetSelectedItem();
}

CString StylesPane::GetRelativePath(HTREEITEM item) const
{
    const CTreeCtrl& tree = m_tree.GetTreeCtrl();
    CString path;
    // Climbs to the top and puts each parent's text in front: "Glow" inside "Soft" becomes
    // "Soft\Glow". The path is built from the item texts, so these must match the names on disk. A
    // null item gives an empty path.
    for (; item != nullptr; item = tree.GetParentItem(item))
        path = path.IsEmpty() ? tree.GetItemText(item) : tree.GetItemText(item) + L"\\" + path;
    return path;
}

CString StylesPane::GetItemFolderPath(HTREEITEM item) const
{
    const CString path = GetRelativePath(item);
    // The top level stays empty, since a lone backslash would not be a relative path.
    return path.IsEmpty() ? path : path + L"\\";
}

HTREEITEM StylesPane::FindItemByText(LPCTSTR text, HTREEITEM start) const
{
    return m_tree.FindItem(text, start);
}

void StylesPane::FillTree(HTREEITEM parent, const CString& relativePath)
{
    // Lists one folder and calls itself for each sub-folder, with null standing for the top of the
    // effects folder. Folders are inserted ahead of files, so a category can follow several
    // folders among its siblings. If the listing fails, the branch stays empty.
    CStringList folders;
    CStringList files;
    if (!CInstantEffectsTable::ListFolder(folders, files, relativePath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(relativePath)))
        return;
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    for (POSITION pos = folders.GetHeadPosition(); pos != nullptr;) {
        const CString name = folders.GetNext(pos);
        HTREEITEM item = tree.InsertItem(name, ImageFolder, ImageFolder, parent, TVI_LAST);
        tree.SetItemData(item, 1);
        FillTree(item, JoinRelative(relativePath, name));
    }
    for (POSITION pos = files.GetHeadPosition(); pos != nullptr;) {
        HTREEITEM item = tree.InsertItem(files.GetNext(pos), ImageCategory, ImageCategory, parent, TVI_LAST);
        tree.SetItemData(item, 0);
    }
}

void StylesPane::RefillTree(bool select)
{
    // Item handles obtained earlier are invalid from here on, so callers keep paths or names
    // instead. With select false the caller chooses an item and calls OnCategoryChanged itself.
    // The loaded table is left alone.
    m_tree.DeleteAllItems();
    FillTree(TVI_ROOT, CString());
    if (select) {
        SelectFirstCategory();
        OnCategoryChanged();
    }
}

void StylesPane::SelectFirstCategory()
{
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    HTREEITEM first = tree.GetRootItem();
    // The first item is the fallback for a top level that has folders alone; the loop then prefers
    // the first category file beside it. Sub-folders are not searched.
    m_tree.SelectItem(first);
    for (HTREEITEM item = first; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        if (!IsFolderItem(item)) {
            m_tree.SelectItem(item);
            return;
        }
    }
}

void StylesPane::OnTreeSelChange()
{
    OnCategoryChanged();
}

void StylesPane::OnCategoryChanged()
{
    // For a category, shows its own styles; for a folder, those of the first category directly
    // inside it, while the folder stays selected. A folder without one leaves the grid empty and
    // disabled.
    HTREEITEM item = m_tree.GetSelectedItem();
    if (item == nullptr) {
        // Nothing to show: no table's cells may stay.
        m_grid.RemoveAll();
        m_grid.EnableWindow(FALSE);
        return;
    }
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    HTREEITEM category = nullptr;
    if (IsFolderItem(item)) {
        tree.Expand(item, TVE_EXPAND);
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr && category == nullptr;
             child = tree.GetNextSiblingItem(child))
            if (!IsFolderItem(child))
                category = child;
    } else {
        category = item;
    }
    if (category == nullptr) {
        m_grid.RemoveAll();
        m_grid.EnableWindow(FALSE);
    } else {
        m_grid.EnableWindow(TRUE);
        LoadTable(category);
        FillGrid();
    }
    FocusView();
}

void StylesPane::LoadTable(HTREEITEM item)
{
    // The cells point into the table that goes.
    m_grid.RemoveAll();
    // The outgoing table is saved under its own name before the next one replaces it. If its file
    // was just deleted or its folder moved, ForgetTable must have run already, or this save would
    // still act on it.
    if (m_pTable)
        m_pTable->Save();
    m_pTable = std::make_unique<CInstantEffectsTable>(GetRelativePath(item));
    m_pTable->Load();
}

void StylesPane::ForgetTable()
{
    // The cells are cleared while the effects they point to still exist.
    m_grid.RemoveAll();
    m_pTable.reset();
}

void StylesPane::FillGrid()
{
    // Rebuilds the cells in table order, after "None" at index 0 when it is shown. EntryOfCell
    // relies on this order.
    m_grid.RemoveAll();
    if (m_showNone)
        m_grid.AddCell(new CInstantEffectsGridCell(m_pNoneEffect.get()));
    if (m_pTable)
        for (int i = 0; i < m_pTable->GetCount(); ++i)
            m_grid.AddCell(new CInstantEffectsGridCell(m_pTable->GetAt(i)));
    UpdateGridLayout();
}

// --- styles ---------------------------------------------------------------------------------------

int StylesPane::EntryOfCell(int index) const
{
    // With "None" shown, cell 3 is entry 2, and cell 0 gives -1, which the range check rejects.
    // The grid's count is checked too, so an index without a cell yields no entry even if the
    // table is longer.
    const int entry = m_showNone ? index - 1 : index;
    return m_pTable && entry >= 0 && entry < m_pTable->GetCount() && index < m_grid.GetCount() ? entry : -1;
}

const Raster::CLayerEffects* StylesPane::EffectsOfCell(int index) const
{
    const int entry = EntryOfCell(index);
    return entry >= 0 ? m_pTable->GetAt(entry)->GetEffects() : nullptr;
}

bool StylesPane::AddStyleFromEffects(const Raster::CLayerEffects& effects)
{
    // The table is checked before the dialog, so no name is asked for when there is nowhere to put
    // the style.
    if (!m_pTable) {
        AfxMessageBox(IDS_STYLE_NO_CATEGORY, MB_OK | MB_ICONEXCLAMATION, static_cast<UINT>(-1));
        return false;
    }
    CAddInstantEffectDlg dialog(this);
    dialog.SetName(QCResString(IDS_STYLE_DEFAULT_NAME));
    if (dialog.DoModal() != IDOK)
        return false;
    // The table and the new cell share this one object, so the cell must not outlive the table's
    // entry. Cells are matched to entries by position, so the cell added last has to stand for the
    // table's last entry.
    auto* pEffect = new CInstantEffect(dialog.GetName(), &effects, false);
    m_pTable->Add(pEffect);
    m_pTable->Save();
    m_grid.AddCell(new CInstantEffectsGridCell(pEffect));
    UpdateGridLayout();
    return true;
}

void StylesPane::OnStyleClick(NMHDR* pHeader, LRESULT*)
{
    const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(pHeader);
    // "None" has no table entry, so a null pointer is sent for it.
    NotifyMainWnd(StudioNotifyId, StudioApplyEffects, StudioWord(EffectsOfCell(pRecord->item)));
    FocusView();
}

// The main window's answer is handed back to the grid as the result of the notification.
void StylesPane::OnStyleDragCursor(NMHDR*, LRESULT* pResult)
{
    *pResult = NotifyMainWnd(StudioNotifyId, StudioEffectsDragCursor, 0);
}

void StylesPane::OnStyleDrop(NMHDR* pHeader, LRESULT*)
{
    const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(pHeader);
    NotifyMainWnd(StudioNotifyId, StudioEffectsDrop, StudioWord(EffectsOfCell(pRecord->item)));
}

void StylesPane::OnStyleMenu(NMHDR* pHeader, LRESULT*)
{
    const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(pHeader);
    // The index is kept because the menu's commands arrive later as plain WM_COMMAND messages that
    // carry no cell. "None" gets no menu, as it can be neither renamed nor deleted.
    m_contextIndex = pRecord->item;
    if (m_contextIndex < (m_showNone ? 1 : 0))
        return;
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineGalleryCategoryDesign");
    if (hMenu == nullptr)
        return;
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, pRecord->point.x, pRecord->point.y, 0, GetSafeHwnd(), nullptr);
    ::DestroyMenu(hMenu);
}

void StylesPane::OnDeleteStyle()
{
    const int entry = EntryOfCell(m_contextIndex);
    if (entry < 0)
        return;
    if (AfxMessageBox(FormatWith(IDS_STYLE_DELETE, m_pTable->GetAt(entry)->GetName()), MB_OKCANCEL) != IDOK)
        return;
    // The cell goes before the entry whose effect it points to. Afterwards the next style takes
    // over this index, so m_contextIndex is reset and a repeated command finds no entry.
    m_grid.RemoveCell(m_contextIndex);
    m_pTable->RemoveAt(entry);
    m_pTable->Save();
    m_contextIndex = -1;
    UpdateGridLayout();
}

void StylesPane::OnRenameStyle()
{
    const int entry = EntryOfCell(m_contextIndex);
    if (entry < 0)
        return;
    PortfolioDesignDlg dialog(m_pTable->GetAt(entry)->GetName(), true, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The table holds the name that is saved; the cell's tooltip is a separate text and is changed
    // alongside it.
    m_pTable->SetName(entry, dialog.GetName());
    m_pTable->Save();
    if (QuarnUiGdi::CGridCell* pCell = m_grid.GetCell(m_contextIndex))
        pCell->SetToolTip(dialog.GetName());
    m_grid.Invalidate();
}

// --- categories -----------------------------------------------------------------------------------

void StylesPane::OnCategoryMenu(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioStylesCategory");
    if (hMenu == nullptr)
        return;
    // The menu opens at the pointer, and its commands go to the main window as the menu's owner,
    // unlike those of the style menu, which go straight to this pane.
    CPoint point;
    ::GetCursorPos(&point);
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, point.x, point.y, 0, AfxGetMainWnd()->GetSafeHwnd(), nullptr);
    ::DestroyMenu(hMenu);
}

void StylesPane::OnAddCategory()
{
    PortfolioCategoryDlg dialog(CString(), CString(), false, false, CString(), CString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    HTREEITEM item = GetCurrentItem();
    const CString relative = GetRelativePath(item);
    // A selected category gives the folder it lies in, a selected folder gives itself, and no
    // selection gives the top level. With "Soft\Glow" selected, the new name "Neon" becomes
    // "Soft\Neon".
    const CString folder = item != nullptr && !IsFolderItem(item) ? FolderPart(relative) : relative;
    // A category file of that name would be saved over with an empty table.
    if (IsNameTaken(folder, dialog.GetName())) {
        AfxMessageBox(IDS_CATEGORY_EXISTS, MB_OK, static_cast<UINT>(-1));
        return;
    }
    if (m_pTable)
        m_pTable->Save();
    // The old table was saved just above; its cells must go before the assignment destroys it.
    m_grid.RemoveAll();
    m_pTable = std::make_unique<CInstantEffectsTable>(JoinRelative(folder, dialog.GetName()));
    // Saving the empty table creates its file, which has to exist before the tree is read again
    // from the disk.
    m_pTable->Save();
    RefillTree(false);
    HTREEITEM parent = TVI_ROOT;
    if (!folder.IsEmpty()) {
        // The folder's item, found down its path.
        int start = 0;
        CString field;
        // Tokenize returns an empty string after the last part, which ends the walk. A level that
        // can't be found leaves parent null, and then no item is selected.
        while (parent != nullptr && !(field = folder.Tokenize(L"\\", start)).IsEmpty()) {
            HTREEITEM child = m_tree.GetTreeCtrl().GetChildItem(parent);
            while (child != nullptr && m_tree.GetTreeCtrl().GetItemText(child).CompareNoCase(field) != 0)
                child = m_tree.GetTreeCtrl().GetNextSiblingItem(child);
            parent = child;
        }
    }
    HTREEITEM added = parent != nullptr ? FindItemByText(dialog.GetName(), parent) : nullptr;
    if (added != nullptr)
        m_tree.SelectItem(added);
    // Loads the new table through the normal path, so the grid and its enabled state match the
    // selection.
    OnCategoryChanged();
}

void StylesPane::OnAddFolder()
{
    PortfolioCategoryDlg dialog(CString(), CString(), false, true, CString(), CString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    HTREEITEM item = GetCurrentItem();
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    // An item that has children takes the new folder inside it; otherwise the folder goes beside
    // the item, or to the top level when nothing is selected.
    HTREEITEM parent = item != nullptr && tree.GetChildItem(item) != nullptr ? item
                       : item != nullptr                                  ? tree.GetParentItem(item)
                                                                          : nullptr;
    // The path is taken now because RefillTree deletes the item that parent refers to.
    const CString parentPath = GetRelativePath(parent);
    if (!CInstantEffectsTable::CreateCategory(dialog.GetName(), parentPath)) {
        AfxMessageBox(IDS_UNABLE_TO_CREATE_FOLDER, MB_OK | MB_ICONEXCLAMATION, static_cast<UINT>(-1));
        return;
    }
    RefillTree(false);
    // The parent's item is found again along its path.
    HTREEITEM found = TVI_ROOT;
    int start = 0;
    CString field;
    while (found != nullptr && !(field = parentPath.Tokenize(L"\\", start)).IsEmpty()) {
        HTREEITEM child = tree.GetChildItem(found);
        while (child != nullptr && tree.GetItemText(child).CompareNoCase(field) != 0)
            child = tree.GetNextSiblingItem(child);
        found = child;
    }
    HTREEITEM added = found != nullptr ? FindItemByText(dialog.GetName(), found) : nullptr;
    if (added != nullptr)
        m_tree.SelectItem(added);
    OnCategoryChanged();
}

void StylesPane::OnRenameCategory()
{
    HTREEITEM item = GetCurrentItem();
    if (item == nullptr)
        return;
    CTreeCtrl& tree = m_tree.GetTreeCtrl();
    const CString oldName = tree.GetItemText(item);
    PortfolioCategoryDlg dialog(oldName, CString(), true, false, CString(), CString(), this);
    // An unchanged name ends here, so nothing is renamed or reloaded.
    if (dialog.DoModal() != IDOK || dialog.GetName() == oldName)
        return;
    const CString parentPath = FolderPart(GetRelativePath(item));
    if (IsFolderItem(item)) {
        if (!CInstantEffectsTable::RenameCategory(oldName, dialog.GetName(), parentPath))
            return;
        // The item text changes after the rename has succeeded, as later paths are built from it.
        tree.SetItemText(item, dialog.GetName());
        m_tree.Invalidate();
        // The table may lie in the folder that moved: it is forgotten unsaved.
        ForgetTable();
        OnCategoryChanged();
        return;
    }
    // With the tree dropped down, the item to rename may not be the one shown. Its table is then
    // loaded for the rename, which also saves the shown one, and the selected category is loaded
    // again afterwards.
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (item != selected)
        LoadTable(item);
    const bool renamed = m_pTable && m_pTable->RenameFile(dialog.GetName());
    if (renamed) {
        tree.SetItemText(item, dialog.GetName());
        m_tree.Invalidate();
    }
    if (item != selected && selected != nullptr && !IsFolderItem(selected))
        LoadTable(selected);
    // LoadTable leaves the grid empty, so the cells are made anew from the table now held.
    FillGrid();
}

void StylesPane::OnDeleteCategory()
{
    HTREEITEM item = GetCurrentItem();
    if (item == nullptr)
        return;
    const CString text = m_tree.GetTreeCtrl().GetItemText(item);
    const bool folder = IsFolderItem(item);
    if (AfxMessageBox(FormatWith(folder ? IDS_STYLE_DELETE_FOLDER : IDS_STYLE_DELETE_CATEGORY, text), MB_OKCANCEL) != IDOK)
        return;
    bool deleted = false;
    if (folder) {
        deleted = CInstantEffectsTable::DeleteCategory(text, FolderPart(GetRelativePath(item)));
    } else {
        // DeleteFile works on a loaded table, so the category is loaded first even when another
        // one is shown; that one is saved on the way.
        LoadTable(item);
        deleted = m_pTable->DeleteFile() != FALSE;
    }
    if (!deleted) {
        AfxMessageBox(FormatWith(IDS_STYLE_DELETE_FAILED, text), MB_OK | MB_ICONEXCLAMATION);
        // The load above may have emptied the grid, so the selected category is shown again after
        // a failure.
        OnCategoryChanged();
        return;
    }
    // Dropped without saving, so that the load started by RefillTree does not save a table whose
    // file is gone.
    ForgetTable();
    RefillTree(true);
}

/*
 * Shows one category of designs in a grid and edits it through a windowless drawing document whose
 * first spread has a layer per design. A choice in the tree leads through OnCategoryChanged to
 * LoadCategory, which closes the previous document, opens the new file and fills the grid. Adding,
 * deleting and renaming a design share one pattern: change the layer, call SaveCategory, then
 * update the grid or undo the change in memory. m_pCategory and m_categoryPath are set separately,
 * so saving tests both. Cells refer to the document's layers and must go before it closes.
 */
#include "studio/panes/GalleryPane.h"

#include "Vectrine/ColourPanesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/StudioGalleryRes.h"
#include "Vectrine/StudioRes.h"
#include "Vectrine/resource.h"
#include "app/VectrineSrvrItem.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/objects/ole/OleDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "studio/colour/SwatchPaneParts.h"
#include "studio/frame/CollectionNames.h"
#include "studio/panes/GalleryDropTarget.h"
#include "studio/panes/GalleryGridCell.h"
#include "studio/panes/PortfolioCategoryDlg.h"
#include "studio/panes/PortfolioDesignDlg.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <QuarnGDI/lines/LineStyleStroke.h>

IMPLEMENT_DYNCREATE(GalleryPane, VNDockPane)

BEGIN_MESSAGE_MAP(GalleryPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_GALLERY_ADD_CATEGORY, &GalleryPane::OnAddCategory)
    ON_COMMAND(ID_GALLERY_ADD_FOLDER, &GalleryPane::OnAddFolder)
    ON_COMMAND(ID_GALLERY_DELETE_CATEGORY_OR_FOLDER, &GalleryPane::OnDeleteCategory)
    ON_COMMAND(ID_GALLERY_RENAME_CATEGORY, &GalleryPane::OnRenameCategory)
    ON_COMMAND(ID_GALLERY_DELETE_DESIGN, &GalleryPane::OnDeleteDesign)
    ON_COMMAND(ID_GALLERY_RENAME_DESIGN, &GalleryPane::OnRenameDesign)
    ON_COMMAND_RANGE(ID_SWATCH_SMALL, ID_SWATCH_SMALL, &GalleryPane::OnViewSize)
    ON_COMMAND_RANGE(ID_SWATCH_LARGE, ID_SWATCH_LIST, &GalleryPane::OnViewSize)
    ON_CONTROL(QUITreeComboBox::SelChanged, IDC_GALLERY_TREE, &GalleryPane::OnTreeSelChange)
    ON_NOTIFY(QUITreeComboBox::ContextClick, IDC_GALLERY_TREE, &GalleryPane::OnCategoryMenu)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Clicked, IDC_GALLERY_GRID, &GalleryPane::OnGridClick)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Dropped, IDC_GALLERY_GRID, &GalleryPane::OnGridClick)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::Dragging, IDC_GALLERY_GRID, &GalleryPane::OnBeginDrag)
    ON_NOTIFY(QuarnUiGdi::CGridCtrl::RightClicked, IDC_GALLERY_GRID, &GalleryPane::OnDesignMenu)
END_MESSAGE_MAP()

namespace {

// Cell sizes of the list, small and large views. The preference stores 64 or 92 as they are but
// the list view as -1, so 48 is not written there.
constexpr int kListCellSize = 48;
constexpr int kSmallCellSize = 64;
constexpr int kLargeCellSize = 92;

// The stroke brush the defaults of a category carry: none, so that a design
// file never names a brush the user's library may lack.
void ClearBrushLineStyle(CVectrineDoc& category)
{
    category.GetObjectDefaults().SetBrushLineStyle(QuarnGDI::CLineStyleStroke(), static_cast<DWORD>(-1));
}

} // namespace

// With no frame or view class, the template makes documents that have no window; categories are
// loaded into these.
GalleryPane::GalleryPane()
    : VNDockPane(IDS_PANE_GALLERY, CSize(250, 150), CSize(250, 500), CSize(250, 1000)),
      m_pDropTarget(std::make_unique<CGalleryDropTarget>(this)),
      m_pDocTemplate(std::make_unique<CMultiDocTemplate>(IDR_VECTRINETYPE, RUNTIME_CLASS(CVectrineDoc), nullptr, nullptr))
{
    // The built-in gallery: only where the installation names one.
    const CString builtin =
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Directories", L"PORTFOLIO");
    // An empty root stays empty, and AddFolderItems then adds nothing under the gallery's root
    // item.
    if (!builtin.IsEmpty())
        m_builtinRoot = GalleryPane::WithSeparator(builtin);
    // The user's own tree is made when missing: without it, designs would go
    // into the installation's gallery.
    CString user;
    if (QCAppUserFile::Instance().GetUserRegFolder(L"Directories", L"PORTFOLIO", user, TRUE))
        m_userRoot = GalleryPane::WithSeparator(user);
    // No window exists yet, so the null parent makes CreateCategory write the file and leave the
    // tree alone. The new document stays in m_pCategory, with m_categoryPath empty, until the next
    // CloseCategory.
    if (!m_userRoot.IsEmpty() && !QCFileName::Exists(DefaultCategoryPath()))
        CreateCategory(m_userRoot, QCResString(IDS_PORTFOLIO_MY_DESIGNS), nullptr);
}

GalleryPane::~GalleryPane()
{
    // An empty location is not stored, so a pane that was never shown leaves the remembered one as
    // it is.
    if (!m_selectionLocation.IsEmpty())
        CPreferences::Files().SetGallerySelLocation(m_selectionLocation);
    // Destroying the window here, in this class's own destructor, still lets OnDestroy run with
    // the members intact.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Does nothing when OnDestroy has closed the category already. It is needed for a pane without
    // a window, whose constructor may have left a document open, and it must run while
    // m_pDocTemplate still exists.
    CloseCategory();
}

// For a user root of "C:\Designs\" and the name "My Designs" the result is "C:\Designs\My
// Designs.vnd". The root must end with a separator, which the constructor sees to.
CString GalleryPane::DefaultCategoryPath() const
{
    return m_userRoot + QCResString(IDS_PORTFOLIO_MY_DESIGNS) + kCategoryExtension;
}

// The pane shows nothing of the document.
void GalleryPane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

UINT GalleryPane::GetTabCommandID() const { return ID_TAB_GALLERY; }

void GalleryPane::OnPaneActivate(int)
{
    // An empty grid is taken as not loaded yet, so a category without designs is read again at
    // each activation.
    if (m_grid.GetSafeHwnd() != nullptr && m_grid.GetCount() == 0)
        OnCategoryChanged();
}

HMENU GalleryPane::GetContextMenu()
{
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatch");
    if (hMenu != nullptr)
        AppendNamedMenuItems(hMenu, L"VectrineGalleryCategory");
    return hMenu;
}

int GalleryPane::OnCreate(LPCREATESTRUCT pCreate)
{
    // A return of -1 from here or from a failed child control makes the window's creation fail.
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    m_pDropTarget->Register(this);
    m_images.Create(14, 14, ILC_COLOR32 | ILC_MASK, 3, 0);
    // The order gives the image indexes and must match the Image enum: folder 0, category 1, root
    // 2. The colour beside each bitmap is the one drawn as transparent.
    const std::pair<UINT, COLORREF> pictures[] = { { IDB_GALLERY_FOLDER, RGB(255, 255, 255) },
                                                   { IDB_GALLERY_CATEGORY, RGB(255, 255, 255) },
                                                   { IDB_GALLERY_ROOT, RGB(255, 0, 255) } };
    for (const auto& [id, mask] : pictures) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(id))
            m_images.Add(&bitmap, mask);
    }
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_GALLERY_TREE))
        return -1;
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    m_tree.SetFont(pFont);
    m_tree.GetTreeCtrl().SetFont(pFont);
    m_tree.GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, IDC_GALLERY_GRID))
        return -1;
    m_grid.EnableWindow(TRUE);
    m_grid.SetEmptyText(QCResString(IDS_PORTFOLIO_EMPTY_GRID));
    m_cellSize = CPreferences::Panes().GetGalleryPaneView();
    // -1 stands for the list view. Zero and other negative values fall back to the small size, so
    // m_cellSize ends up positive.
    if (m_cellSize == -1) {
        m_cellSize = kListCellSize;
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    } else if (m_cellSize <= 0) {
        m_cellSize = kSmallCellSize;
    }
    // The location has to be read before the tree is filled, because FillCategoryTree(true)
    // selects the item it names. The grid exists by then too, as a change of selection loads a
    // category into it.
    m_selectionLocation = CPreferences::Files().GetGallerySelLocation();
    FillCategoryTree(true);
    return 0;
}

void GalleryPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // The size message can arrive before OnCreate has made the grid, and a minimised pane has no
    // area to lay out.
    if (cx <= 0 || cy <= 0 || m_grid.GetSafeHwnd() == nullptr)
        return;
    // The controls keep a margin of 5. In a pane of 250 by 500 the tree box is 240 wide, and the
    // grid starts at 30 and is 465 high, so it ends at 495.
    m_tree.MoveWindow(5, 5, cx - 10, QUITreeComboBox::BoxHeight);
    m_tree.SetDroppedWidth(cx - 10);
    m_grid.MoveWindow(5, 30, cx - 10, cy - 35);
    UpdateGridLayout();
}

void GalleryPane::OnDestroy()
{
    // The path strings can be reached only through the tree's items, so they are freed while the
    // tree control still exists. The grid is also still there for CloseCategory to empty.
    ClearItemData();
    CloseCategory();
    m_pDropTarget->Revoke();
    VNDockPane::OnDestroy();
}

void GalleryPane::UpdateGridLayout()
{
    m_grid.SetCellSize(m_cellSize);
    m_grid.SetCurSel(-1);
}

void GalleryPane::OnViewSize(UINT commandId)
{
    CPanePrefs& prefs = CPreferences::Panes();
    // The list style and the cell size change together: the list view adds the style, and the
    // other two views take it away.
    if (commandId == ID_SWATCH_LIST) {
        prefs.SetGalleryPaneView(-1);
        m_cellSize = kListCellSize;
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    } else {
        m_cellSize = commandId == ID_SWATCH_SMALL ? kSmallCellSize : kLargeCellSize;
        prefs.SetGalleryPaneView(m_cellSize);
        m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
    }
    UpdateGridLayout();
}

void GalleryPane::FocusView()
{
    if (CVectrineView* pView = GetView(); pView != nullptr && pView->GetSafeHwnd() != nullptr)
        pView->SetFocus();
}

void GalleryPane::EmptyGrid(bool disable)
{
    // This drops the cells but leaves the document open. A disabled grid makes CanAcceptDrop
    // refuse, until LoadCategory enables it again.
    m_grid.RemoveAll();
    if (disable)
        m_grid.EnableWindow(FALSE);
}

// --- category documents ---------------------------------------------------------------------------

void GalleryPane::LoadCategory(const CString& path)
{
    CWaitCursor wait;
    // The old category must close before m_categoryPath changes, because CloseCategory gives that
    // path to the document it closes.
    CloseCategory();
    m_categoryPath = path;
    auto* pDoc = dynamic_cast<CVectrineDoc*>(m_pDocTemplate->CreateNewDocument());
    if (pDoc == nullptr)
        return;
    // A drawing without spreads counts as failed too: the code that adds and deletes designs takes
    // spread 0 without a test. m_categoryPath keeps the failed path while m_pCategory is null,
    // which SaveCategory refuses.
    if (!pDoc->OnOpenDocument(path) || pDoc->GetSpreadCount() == 0) {
        // A file that did not open is closed as it is, never saved over.
        pDoc->OnCloseDocument();
        m_pCategory = nullptr;
        GalleryPane::ShowMessage(IDS_PORTFOLIO_OPEN_FAILED, path);
        m_grid.EnableWindow(FALSE);
        return;
    }
    m_pCategory = pDoc;
    m_grid.EnableWindow(TRUE);
    CSpread* pSpread = pDoc->GetSpread(0);
    for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
        CLayer* pLayer = pSpread->GetLayer(l);
        // Layers without objects get no cell, so a cell's index in the grid need not be the
        // layer's index in the spread.
        if (pLayer != nullptr && pLayer->GetCount() > 0)
            m_grid.AddCell(new CGalleryGridCell(pLayer));
    }
    UpdateGridLayout();
}

void GalleryPane::CloseCategory()
{
    if (m_pCategory == nullptr)
        return;
    // Cells hold the category's layers: they go first.
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.RemoveAll();
    // FALSE keeps the category out of the list of recent files.
    if (!m_categoryPath.IsEmpty())
        m_pCategory->SetPathName(m_categoryPath, FALSE);
    // The member is cleared before the document closes, so that nothing called meanwhile finds a
    // document that is going away.
    CVectrineDoc* pDoc = m_pCategory;
    m_pCategory = nullptr;
    // Changes of designs are saved as they are made, so whatever is still marked as modified is
    // dropped.
    pDoc->SetModifiedFlag(FALSE);
    pDoc->OnCloseDocument();
}

bool GalleryPane::SaveCategory()
{
    // A document can be open with an empty path, for instance after an empty folder was chosen;
    // there is then no file to write to.
    if (m_pCategory == nullptr || m_categoryPath.IsEmpty())
        return false;
    ClearBrushLineStyle(*m_pCategory);
    m_pCategory->SetPathName(m_categoryPath, FALSE);
    if (m_pCategory->OnSaveDocument(m_categoryPath))
        return true;
    GalleryPane::ShowMessage(IDS_PORTFOLIO_SAVE_FAILED, m_categoryPath);
    return false;
}

void GalleryPane::CreateCategory(const CString& folder, const CString& name, HTREEITEM parent)
{
    CWaitCursor wait;
    // The new document takes the place of the loaded one, which would otherwise be left open with
    // nothing pointing to it.
    CloseCategory();
    auto* pDoc = dynamic_cast<CVectrineDoc*>(m_pDocTemplate->CreateNewDocument());
    if (pDoc == nullptr || !pDoc->OnNewDocument()) {
        if (pDoc != nullptr)
            pDoc->OnCloseDocument();
        return;
    }
    m_pCategory = pDoc;
    ClearBrushLineStyle(*pDoc);
    // A layer stands for a design, so the layer that a new document starts with is removed and the
    // category begins empty.
    if (CSpread* pSpread = pDoc->GetSpreadCount() > 0 ? pDoc->GetSpread(0) : nullptr; pSpread && pSpread->GetLayerCount() > 0)
        pSpread->DeleteLayer(0);
    const CString path = folder + name + kCategoryExtension;
    // With a parent the new file becomes the shown category; without one, as in the constructor,
    // only the file is wanted.
    if (parent != nullptr)
        m_categoryPath = path;
    if (!pDoc->OnSaveDocument(path)) {
        GalleryPane::ShowMessage(IDS_PORTFOLIO_SAVE_FAILED, path);
        return;
    }
    if (parent == nullptr)
        return;
    HTREEITEM item = InsertItem(QCFileName::GetName(m_categoryPath), ImageCategory, &m_categoryPath, parent);
    m_tree.SelectItem(item);
    // Loads the category again from the file just written, which closes the document used to
    // create it and enables the grid.
    OnCategoryChanged();
}

// --- designs ---------------------------------------------------------------------------------------

bool GalleryPane::CanAcceptDrop()
{
    // The grid is disabled when no category could be loaded, so its state tells whether there is
    // one to add to. Items of the built-in gallery refuse the drop.
    return m_grid.GetSafeHwnd() != nullptr && m_grid.IsWindowEnabled() && m_tree.GetSelectedItem() != nullptr &&
           IsUserItem(m_tree.GetSelectedItem());
}

void GalleryPane::AddDesignCell(CLayer* pLayer)
{
    m_grid.AddCell(new CGalleryGridCell(pLayer));
    m_grid.SetCurSel(-1);
    UpdateGridLayout();
}

void GalleryPane::AddDesignFromSelection()
{
    CWaitCursor wait;
    CString name;
    if (CPreferences::Files().IsPortfolioPromptForNames()) {
        PortfolioDesignDlg dialog(QCResString(IDS_PORTFOLIO_UNTITLED), false, this);
        if (dialog.DoModal() != IDOK)
            return;
        name = dialog.GetName();
    }
    // Used when prompting is off or the name was left blank, so several designs may carry this
    // same name.
    if (name.IsEmpty())
        name = QCResString(IDS_PORTFOLIO_UNTITLED);

    CVectrineDoc* pDoc = GetActiveDoc();
    CSelection* pSelection = pDoc != nullptr ? &pDoc->GetSelection() : nullptr;
    // The category must be loaded and have a path, and the selection must hold something. Web
    // objects and OLE objects are refused as part of a design.
    if (m_pCategory == nullptr || m_categoryPath.IsEmpty() || pSelection == nullptr || pSelection->GetCount() == 0 ||
        pSelection->ContainsWebObjects(true, true) || pSelection->CountOfClass(RUNTIME_CLASS(COleDo)) > 0) {
        AfxMessageBox(IDS_PORTFOLIO_ADD_DESIGN_FAILED, MB_OK, static_cast<UINT>(-1));
        return;
    }
    // A failed call returns INVALID_FILE_ATTRIBUTES, which has every bit set and would look
    // read-only; the second test rules that out.
    if ((::GetFileAttributesW(m_categoryPath) & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::GetFileAttributesW(m_categoryPath) != INVALID_FILE_ATTRIBUTES) {
        AfxMessageBox(IDS_PORTFOLIO_CATEGORY_BUSY, MB_OK, static_cast<UINT>(-1));
        return;
    }
    CSpread* pSpread = m_pCategory->GetSpread(0);
    // This reference keeps the layer alive to the end of the method, even when the failed save
    // below deletes it from the spread.
    Kernel::CPtr<CLayer> layer(new CLayer);
    pSpread->AddLayer(layer.Get());
    layer->SetSpread(pSpread);
    layer->SetFlag(CLayer::FlagVisible, true);
    layer->SetFlag(CLayer::FlagPrintable, true);
    // The design gets clones, so the drawing keeps its own objects and later edits there do not
    // reach the category.
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (const CBaseDo* pObject = pSelection->GetItem(i))
            pSpread->AddObject(pObject->Clone(), layer.Get());
    layer->SetName(name);
    if (!SaveCategory()) {
        // The file is as it was; so is the category.
        pSpread->DeleteLayer(layer.Get());
        return;
    }
    // The cell is added only after the save, so a failed save has no cell to take back.
    AddDesignCell(layer.Get());
    if (CVectrineView* pView = GetActiveVectrineView())
        pView->InvalidateSelection();
}

// m_contextIndex is set by a right click or by SetContextIndex. Null comes back when the grid has
// no design cell at that index, and the callers test for it.
CLayer* GalleryPane::GetContextLayer() const
{
    const auto* pCell = dynamic_cast<const CGalleryGridCell*>(m_grid.GetCell(m_contextIndex));
    return pCell != nullptr ? pCell->GetLayer() : nullptr;
}

void GalleryPane::BeginDesignDrag(int cell)
{
    const auto* pCell = dynamic_cast<const CGalleryGridCell*>(m_grid.GetCell(cell));
    if (pCell == nullptr || m_pCategory == nullptr || pCell->GetLayer() == nullptr)
        return;
    // The grid's own press ends here: the drag loop takes the mouse.
    if (::GetCapture() == m_grid.GetSafeHwnd())
        ::ReleaseCapture();
    CLayer* pLayer = pCell->GetLayer();
    // The drag works on a selection, so the design's objects are put into the category document's
    // own selection, not into that of the user's drawing.
    CSelection& selection = m_pCategory->GetSelection();
    selection.RemoveAll();
    for (int i = 0; i < pLayer->GetCount(); ++i)
        selection.Add(pLayer->GetItem(i));
    CRect item = m_grid.GetItemRect(cell);
    CPoint grab;
    ::GetCursorPos(&grab);
    m_grid.ClientToScreen(&item);
    // Both points are in screen coordinates by now. With the cursor at (420, 310) and the cell's
    // corner at (400, 300) the offset is (20, 10).
    const CPoint offset = grab - item.TopLeft();
    const CRect start(0, 0, 0, 0);
    {
        // The server item was given the address of the selection, so the inner block ends it
        // before the selection is emptied. The empty start rectangle begins the drag at once, as
        // the grid has already detected it, and only copying is offered, so the design stays in
        // the gallery.
        CVectrineSrvrItem server(&selection, 0);
        server.DoDragDrop(&item, offset, FALSE, DROPEFFECT_COPY, &start);
    }
    selection.RemoveAll();
    // The grid shows no selection: the press that began the drag leaves none.
    m_grid.SetCurSel(-1);
}

void GalleryPane::OnDeleteDesign()
{
    CLayer* pLayer = GetContextLayer();
    // The menu greys the command for built-in designs, but the command can also arrive by another
    // way, so it is tested again.
    if (pLayer == nullptr || m_pCategory == nullptr || !IsUserItem(m_tree.GetSelectedItem()))
        return;
    if (CPreferences::Files().IsPortfolioConfirmDesignDelete()) {
        CString prompt;
        AfxFormatString1(prompt, IDS_PORTFOLIO_DELETE_DESIGN, pLayer->GetName());
        if (AfxMessageBox(prompt, MB_YESNO) != IDYES)
            return;
    }
    // The selection must not keep objects of a layer that is about to leave the spread.
    m_pCategory->GetSelection().RemoveAll();
    CSpread* pSpread = m_pCategory->GetSpread(0);
    // The index has to be taken before the deletion; it puts the layer back in its old place when
    // the save fails.
    const int index = pSpread->IndexOfLayer(pLayer);
    // Holds a reference across DeleteLayer, so that the layer can be inserted again.
    Kernel::CPtr<CLayer> kept(pLayer);
    pSpread->DeleteLayer(pLayer);
    if (!SaveCategory()) {
        pSpread->InsertLayer(index, kept.Get());
        kept->SetSpread(pSpread);
        return;
    }
    m_grid.RemoveCell(m_contextIndex);
    m_contextIndex = -1;
    m_grid.Invalidate();
}

void GalleryPane::OnRenameDesign()
{
    CLayer* pLayer = GetContextLayer();
    if (pLayer == nullptr || !IsUserItem(m_tree.GetSelectedItem()))
        return;
    PortfolioDesignDlg dialog(pLayer->GetName(), true, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString old = pLayer->GetName();
    pLayer->SetName(dialog.GetName());
    // SaveCategory also fails when no category is open, and the old name is put back in that case
    // too.
    if (!SaveCategory()) {
        pLayer->SetName(old);
        return;
    }
    // The cell keeps its tooltip as a text of its own, so it does not follow the layer's new name
    // by itself.
    if (auto* pCell = m_grid.GetCell(m_contextIndex))
        pCell->SetToolTip(dialog.GetName());
    m_grid.Invalidate();
}

void GalleryPane::OnGridClick(NMHDR*, LRESULT*)
{
    // Clicks and drops both end here: the grid keeps no selection, and the keyboard goes back to
    // the drawing.
    m_grid.SetCurSel(-1);
    FocusView();
}

void GalleryPane::OnBeginDrag(NMHDR* pHeader, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(pHeader);
    BeginDesignDrag(pRecord->item);
}

void GalleryPane::OnDesignMenu(NMHDR* pHeader, LRESULT*)
{
    const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(pHeader);
    // Stored for the menu's commands, which find their design through GetContextLayer. A click
    // beside the cells gives a negative index and no menu.
    m_contextIndex = pRecord->item;
    if (m_contextIndex < 0)
        return;
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineGalleryCategoryDesign");
    if (hMenu == nullptr)
        return;
    if (!IsUserItem(m_tree.GetSelectedItem())) {
        ::EnableMenuItem(hMenu, ID_GALLERY_DELETE_DESIGN, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(hMenu, ID_GALLERY_RENAME_DESIGN, MF_BYCOMMAND | MF_GRAYED);
    }
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, pRecord->point.x, pRecord->point.y, 0, GetSafeHwnd(), nullptr);
    ::DestroyMenu(hMenu);
}

/*
 * Shows the brushes of one category, either a library folder or the active document, and carries
 * out the edits on brushes and category folders. The category combo decides what FillGrid lists. A
 * click in the grid sends the brush to the main window, while a double or right click records the
 * row in m_menuItem for the command that follows. The combo's tree and m_categories describe the
 * same items and must change together, and the grid is refilled after them.
 */
#include "studio/brushes/BrushPane.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "Vectrine/StudioRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/brushes/ObjectStrokeBrushIDVisitor.h"
#include "model/tables/brushes/ObjectStrokeBrushUpdateVisitor.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "studio/BrushPreviewWnd.h"
#include "studio/brushes/StrokeBrushEditDlg.h"
#include "studio/frame/CollectionNames.h"
#include "studio/frame/StudioConfirm.h"
#include "studio/frame/StudioManager.h"
#include "tools/BaseMt.h"
#include "view/VectrineView.h"

#include <Common/FileName.h>
#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnUiGdi/StrokeBrushGridCell.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// --- the grid -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BrushPaneGridCtrl, QuarnUiGdi::CGridCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void BrushPaneGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    m_pressedHere = true;
    CGridCtrl::OnLButtonDown(flags, point);
}

void BrushPaneGridCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // A release without a press seen here is dropped. That includes the second release of a double
    // click, since OnLButtonDblClk leaves the flag clear.
    if (!m_pressedHere)
        return;
    m_pressedHere = false;
    CGridCtrl::OnLButtonUp(flags, point);
}

void BrushPaneGridCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    // A double click on empty space ends here, so it does not open the brush that happens to be
    // current.
    const int item = ItemFromPoint(point);
    if (item < 0)
        return;
    // The selection must move before the notification, because the pane reads the row from
    // GetCurSel and not from the message.
    SetCurSel(item);
    Notify(DoubleClicked, item, point);
}

// --- the pane -------------------------------------------------------------------------------------

namespace {

constexpr int kRowHeight = 24;
const wchar_t kBrushExtension[] = L".vnr";

// The folder of a file path, without its separator.
CString FolderOf(const CString& path)
{
    const int split = path.ReverseFind(L'\\');
    return split < 0 ? CString() : path.Left(split);
}

const QuarnGDI::CLineStyleStroke* DefaultBrushStyle(CVectrineDoc* pDoc)
{
    // The cast gives null when the default style is not a stroke style, so callers must allow for
    // null even with a document.
    return pDoc != nullptr
               ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&pDoc->GetObjectDefaults().GetBrushLineStyle())
               : nullptr;
}

void ShowMessage(UINT format, const CString& argument)
{
    CString text;
    text.Format(QCResString(format), argument.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

IMPLEMENT_DYNCREATE(BrushPane, VNDockPane)

BEGIN_MESSAGE_MAP(BrushPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BrushPane::BrushPane() : VNDockPane(IDS_PANE_BRUSHES, CSize(250, 150), CSize(250, 250), CSize(250, 1000)) {}

BrushPane::~BrushPane()
{
    // The window is destroyed while the grid and combo members still exist; by the time the base
    // destructor runs they are gone.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT BrushPane::GetTabCommandID() const { return ID_TAB_BRUSHES; }

BrushPane* GetBrushPane()
{
    CStudioManager* pStudio = GetStudioManager();
    return pStudio != nullptr ? dynamic_cast<BrushPane*>(pStudio->GetPane(StudioBrushes)) : nullptr;
}

int BrushPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_GROUP | WS_TABSTOP, CRect(), this,
                       IDC_BRUSH_GRID, QuarnUiGdi::CGridCtrl::ListStyle))
        return -1;
    m_grid.SetCellSize(kRowHeight);
    if (!m_combo.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, QUITreeComboBox::BoxHeight), this, IDC_BRUSH_CATEGORIES))
        return -1;
    m_combo.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    SetBrushTreeImages(m_combo, m_treeImages, true);
    // The rebuilt tree has "Global" selected, and ShowLibraryRoot fills the grid to match.
    // RefreshGrid would do so too, but it also moves the focus to the view.
    RebuildCategoryTree();
    ShowLibraryRoot();
    SelectFromSelection();
    return 0;
}

void BrushPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // A size message can arrive while the base class is still creating the pane, before there is a
    // grid to move.
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    // For a pane of 250 by 250 the grid is 240 by 215 at (5, 30), which leaves a margin of 5 and
    // room for the combo above. A pane smaller than the margins gives a size of 0, not a negative
    // one.
    m_grid.MoveWindow(5, 30, std::max(0, cx - 10), std::max(0, cy - 35));
    m_combo.MoveWindow(5, 5, std::max(0, cx - 10), QUITreeComboBox::BoxHeight);
    m_combo.SetDroppedWidth(cx - 10);
}

BOOL BrushPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BRUSH_CATEGORIES && HIWORD(wParam) == CBN_SELCHANGE) {
        RefreshGrid();
        return TRUE;
    }
    return VNDockPane::OnCommand(wParam, lParam);
}

BOOL BrushPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr)
        return VNDockPane::OnNotify(wParam, lParam, pResult);
    if (pHeader->idFrom == IDC_BRUSH_CATEGORIES && pHeader->code == QUITreeComboBox::ContextClick) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CMenu menu;
        // Attach fails on a null handle, so a menu that could not be had is not tracked. The
        // chosen command goes to the main window, not to this pane.
        if (menu.Attach(BuildCategoryMenu()))
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, AfxGetMainWnd());
        return TRUE;
    }
    if (pHeader->idFrom != IDC_BRUSH_GRID)
        return VNDockPane::OnNotify(wParam, lParam, pResult);
    switch (pHeader->code) {
    case QuarnUiGdi::CGridCtrl::Clicked: OnBrushChosen(); break;
    case BrushPaneGridCtrl::DoubleClicked:
        // EditCurrentBrush works on m_menuItem and not on the grid's selection, so the row has to
        // be recorded first.
        m_menuItem = m_grid.GetCurSel();
        EditCurrentBrush();
        break;
    case QuarnUiGdi::CGridCtrl::RightClicked: {
        // The menu's command reaches the main window after this handler is done, so the row is
        // kept for CanDeleteBrush, CopyBrush and the other brush commands.
        m_menuItem = m_grid.GetCurSel();
        const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(lParam);
        CMenu menu;
        if (menu.Attach(BuildGridMenu()))
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pRecord->point.x, pRecord->point.y, AfxGetMainWnd());
        break;
    }
    default: break;
    }
    return TRUE;
}

HMENU BrushPane::BuildGridMenu()
{
    return QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStrokeBrushOptions");
}

HMENU BrushPane::BuildCategoryMenu()
{
    return QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStrokeBrushTreeOptions");
}

void BrushPane::FocusView()
{
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

BrushCategoryEntry* BrushPane::GetSelectedCategory(bool dropped) const
{
    if (m_combo.GetSafeHwnd() == nullptr)
        return nullptr;
    // While the list is dropped down, the category under the caret can differ from the selected
    // one. The category commands pass true to act on the caret item; filling the grid passes false
    // to follow the selection.
    const QUITreeComboBox::Item item =
        dropped && m_combo.IsDroppedDown() ? m_combo.GetCaretItem() : m_combo.GetSelectedItem();
    return FindCategoryEntry(m_categories, item);
}

bool BrushPane::SelectCategory(const CString& path)
{
    // An empty path finds the "Document" entry, which RebuildCategoryTree puts in the list first
    // and leaves without a path.
    const BrushCategoryEntry* pEntry = FindCategoryPath(m_categories, path);
    if (pEntry == nullptr)
        return false;
    m_combo.SelectItem(pEntry->item);
    RefreshGrid();
    return true;
}

void BrushPane::RebuildCategoryTree()
{
    if (m_combo.GetSafeHwnd() == nullptr)
        return;
    StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
    // Items and entries are renewed together, since each entry names an item of the tree. Callers
    // must not use an entry pointer from before this call.
    m_combo.DeleteAllItems();
    ClearCategories();
    // The path stays empty on purpose: FillGrid, CanAddBrush and the category checks recognise
    // "Document" by it.
    auto document = std::make_unique<BrushCategoryEntry>();
    document->item = m_combo.InsertItem(QCResString(IDS_BRUSH_DOCUMENT), 0);
    m_combo.SetItemBold(document->item, true);
    m_categories.push_back(std::move(document));
    const CString root = StrokeBrushManager_App::GetBrushFolder();
    auto global = std::make_unique<BrushCategoryEntry>();
    global->path = root;
    global->item = m_combo.InsertItem(QCResString(IDS_BRUSH_GLOBAL), 2);
    m_combo.SetItemBold(global->item, true);
    // Needed as the parent below, and copied because global is null after the move.
    const QUITreeComboBox::Item globalItem = global->item;
    m_categories.push_back(std::move(global));
    AddChildCategories(m_combo, m_categories, library, globalItem, root, 1);
    m_combo.SelectItem(globalItem);
}

QuarnGDI::CStroke_Brush* BrushPane::GetBrushAt(int index) const
{
    // The cast gives null for a missing cell or one of another kind, so callers must check the
    // result.
    const auto* pCell = dynamic_cast<const QuarnUiGdi::CStrokeBrushGridCell*>(m_grid.GetCell(index));
    return pCell != nullptr ? pCell->GetBrush() : nullptr;
}

void BrushPane::FillGrid(const CString& categoryPath)
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.RemoveAll();
    const bool document = categoryPath.IsEmpty();
    QCCryptoObjectManager* pManager = nullptr;
    if (document)
        pManager = m_pDoc != nullptr ? &m_pDoc->GetStrokeBrushes() : nullptr;
    else
        pManager = &StrokeBrushManager_App::Instance();
    // Without an active document the "Document" category is left empty.
    if (pManager == nullptr)
        return;
    // The whole document is visited just for its own category, which lists the brushes in use. The
    // selection's brushes are gathered for both kinds, to mark their cells.
    CObjectStrokeBrushIDVisitor used, selected;
    if (m_pDoc != nullptr) {
        if (document)
            used.VisitDocument(m_pDoc);
        selected.VisitChildren(&m_pDoc->GetSelection());
    }
    // The closing separator keeps "C:\b\ink2" out of the category "C:\b\ink". Deeper folders do
    // pass, as "C:\b\ink\wet\" begins with "C:\b\ink\", so a category also lists the brushes of
    // its sub-categories and "Global" lists those of every folder below it.
    const CString prefix = categoryPath + L"\\";
    std::vector<std::unique_ptr<QuarnUiGdi::CStrokeBrushGridCell>> cells;
    for (auto it = pManager->Begin(); it != pManager->End(); ++it) {
        auto* pBrush = dynamic_cast<QuarnGDI::CStroke_Brush*>(it->second.Get());
        if (pBrush == nullptr)
            continue;
        const CString folder = FolderOf(pBrush->GetFileName()) + L"\\";
        bool listed = (document && pBrush->GetFileName().IsEmpty()) ||
                      (folder.GetLength() >= prefix.GetLength() && folder.Left(prefix.GetLength()) == prefix);
        if (document)
            listed = listed && used.Contains(pBrush->GetID());
        if (listed)
            cells.push_back(std::make_unique<QuarnUiGdi::CStrokeBrushGridCell>(pBrush, selected.Contains(pBrush->GetID())));
    }
    // Cells that compare equal keep the order in which the manager holds them.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return *a < *b; });
    // The vector gives up each cell here, and the grid is responsible for it from then on.
    for (auto& cell : cells)
        m_grid.AddCell(cell.release());
    m_grid.Invalidate();
    SelectFromSelection();
}

void BrushPane::SelectFromSelection()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CObjectStrokeBrushIDVisitor ids;
    const QuarnGDI::CStroke_Brush* pDefault = nullptr;
    // With nothing selected, the brush of the document's default style is marked instead, if it
    // has one.
    const bool selection = m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() > 0;
    if (selection) {
        ids.VisitChildren(&m_pDoc->GetSelection());
    } else if (const QuarnGDI::CLineStyleStroke* pStyle = DefaultBrushStyle(m_pDoc)) {
        pDefault = pStyle->GetStroke().GetBrush();
    }
    // Cleared first, so that no row stays current when none matches.
    m_grid.SetCurSel(-1);
    int first = -1;
    for (int i = 0; i < m_grid.GetCount(); ++i) {
        auto* pCell = dynamic_cast<QuarnUiGdi::CStrokeBrushGridCell*>(m_grid.GetCell(i));
        if (pCell == nullptr || pCell->GetBrush() == nullptr)
            continue;
        // Brushes are compared by ID and not by address, so another object with the same ID counts
        // as the same brush.
        const QCCryptoID& id = pCell->GetBrush()->GetID();
        const bool mark = selection ? ids.Contains(id) : pDefault != nullptr && pDefault->GetID() == id;
        // Each matching row is marked but just the first becomes current: with matches at rows 2
        // and 5, both are marked and row 2 is selected.
        pCell->SetUsed(mark);
        if (mark && first < 0)
            first = i;
    }
    if (first >= 0)
        m_grid.SetCurSel(first);
    m_grid.UpdateWindow();
}

void BrushPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if (m_grid.GetSafeHwnd() == nullptr || !IsWindowVisible())
        return;
    // The hint is a set of bits, with 0 standing for a general change. A hint of 6 contains bit 4
    // and goes on, 3 does not and is ignored, and 0 goes on and repaints the whole grid as well.
    if (hint != 0 && (hint & 4) == 0)
        return;
    SelectFromSelection();
    if (hint == 0)
        m_grid.Invalidate();
}

void BrushPane::RefreshGrid()
{
    // With no category selected the grid keeps its cells, but the focus still returns to the view.
    if (const BrushCategoryEntry* pEntry = GetSelectedCategory(false))
        FillGrid(pEntry->path);
    FocusView();
}

void BrushPane::RefreshDocumentCategory()
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(false);
    // A library category does not depend on what the document uses, so it is left alone. Unlike
    // RefreshGrid, this does not take the focus.
    if (pEntry != nullptr && pEntry->path.IsEmpty())
        FillGrid(CString());
}

void BrushPane::ShowLibraryRoot()
{
    FillGrid(StrokeBrushManager_App::GetBrushFolder());
}

void BrushPane::OnBrushChosen()
{
    if (QuarnGDI::CStroke_Brush* pBrush = GetBrushAt(m_grid.GetCurSel()))
        NotifyMainWnd(StudioNotifyId, StudioApplyBrush, StudioWord(pBrush));
    FocusView();
}

// --- enabling -------------------------------------------------------------------------------------

bool BrushPane::CanDeleteBrush() const
{
    // The value -1 means that no row has been recorded for a command.
    if (m_menuItem == -1)
        return false;
    const QuarnGDI::CStroke_Brush* pBrush = GetBrushAt(m_menuItem);
    return pBrush == nullptr || !pBrush->GetFileName().IsEmpty();
}

bool BrushPane::CanAddBrush() const
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(false);
    // A new brush needs a folder for its file, and "Document" has none.
    return pEntry != nullptr && !pEntry->path.IsEmpty();
}

bool BrushPane::CanAddCategory() const
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(true);
    return pEntry != nullptr && !pEntry->path.IsEmpty();
}

bool BrushPane::CanChangeCategory() const
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(true);
    // "Global" may take new categories but may not itself be renamed or deleted, as it is the
    // folder the whole library lies in.
    return pEntry != nullptr && !pEntry->path.IsEmpty() && pEntry->path != StrokeBrushManager_App::GetBrushFolder();
}

// --- brushes --------------------------------------------------------------------------------------

void PrepareEditedBrush(QuarnGDI::CStroke_Brush& brush, const CString& name)
{
    brush.SetFileName(L"", true);
    brush.SetLabel(name);
    const auto& areas = brush.GetRepeatAreas();
    // When the middle one of three areas spans the full range from 0 to 1 with method 0, the list
    // is replaced by an empty one. The tolerance allows for rounding, so a last start of 0.9999999
    // still counts as 1. EditBrush calls this before it compares the edited brush with its source.
    if (areas.size() == 3 && std::abs(areas[1].start) < 1e-6 && std::abs(areas[2].start - 1.0) < 1e-6 &&
        areas[1].method == 0)
        brush.SetRepeatAreas({});
}

bool StoreNewBrush(QuarnGDI::CStroke_Brush& brush, const CString& categoryPath)
{
    StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
    // A brush that already has a file name is written there; the category path matters just for
    // one without.
    if (brush.GetFileName().IsEmpty()) {
        const CString title =
            FileTitleOf(brush.GetLabel().IsEmpty() ? QCResString(IDS_BRUSH_TEMP) : brush.GetLabel(), kBrushExtension);
        CString path = library.MakeBrushPath(categoryPath, title);
        if (path.IsEmpty()) {
            ShowMessage(IDS_BRUSH_NOT_SAVED, categoryPath);
            return false;
        }
        // A file of the same name is kept, and the new brush gets a free name beside it.
        if (QCFileName::Exists(path))
            path = QCFileName::MakeUnique(path);
        brush.SetFileName(path);
    }
    if (!brush.SerializeFile(FALSE)) {
        ShowMessage(IDS_BRUSH_NOT_SAVED, brush.GetFileName());
        // The name is taken back so that the brush does not point to a file that was not written,
        // and a new attempt chooses a path afresh.
        brush.SetFileName(L"");
        return false;
    }
    // Added after the write, so a failure leaves the library as it was.
    library.Add(&brush);
    return true;
}

bool ReplaceDocumentBrush(CVectrineDoc* pDoc, CVectrineView* pView, const QuarnGDI::CStroke_Brush& source,
                          const QuarnGDI::CStroke_Brush& edited)
{
    // The result tells whether the default style changed, not whether any object did; EditBrush
    // uses it to decide on refreshing the preview.
    if (pDoc == nullptr)
        return false;
    bool defaultsChanged = false;
    const QuarnGDI::CLineStyleStroke* pDefault = DefaultBrushStyle(pDoc);
    if (pDefault != nullptr && pDefault->GetStroke().GetBrush() != nullptr &&
        pDefault->GetStroke().GetBrush()->GetID() == source.GetID()) {
        // The default style can be read but not changed in place, so a copy gets the edited brush
        // and is set as a whole.
        QuarnGDI::CLineStyleStroke style(*pDefault);
        Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush(edited));
        style.GetStroke().SetBrush(copy.Get());
        pDoc->GetObjectDefaults().SetBrushLineStyle(style, 0xFFFFFFFF);
        defaultsChanged = true;
    }
    StrokeBrushManager_Doc& brushes = pDoc->GetStrokeBrushes();
    // A brush the document does not hold needs no visit to its objects.
    if (brushes.GetBrush(source.GetID()) != nullptr) {
        Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush(edited));
        CObjectStrokeBrushUpdateVisitor update(source.GetID(), copy.Get());
        update.VisitDocument(pDoc);
        // The edited copy enters the table before the source leaves it, and the source is removed
        // just when the visitor has changed something.
        brushes.Add(copy.Get());
        if (update.IsChanged()) {
            brushes.Remove(source.GetID());
            pDoc->SetModifiedFlag(TRUE);
            if (pView != nullptr && pView->GetSafeHwnd() != nullptr) {
                pView->Invalidate();
                // The active tool is told as well, with the hint 0 of a general change, since
                // repainting the view alone does not inform it.
                if (CBaseMt* pTool = pView->GetTool())
                    pTool->OnDocumentUpdate(pView, nullptr, 0, nullptr);
            }
        }
    }
    return defaultsChanged;
}

void BrushPane::EditBrush(QuarnGDI::CStroke_Brush* pSource, bool existing)
{
    CStrokeBrushEditDlg dialog(existing);
    dialog.SetBrush(pSource);
    if (const BrushCategoryEntry* pEntry = GetSelectedCategory(false))
        dialog.SetCategory(pEntry->path);
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> edited(&dialog.GetBrush());
    // A changed name alone is an edit too: the label is compared as well.
    PrepareEditedBrush(*edited, dialog.GetName());
    // An existing brush left as it was is not stored again; a copy is a
    // new brush, stored even unchanged.
    if (existing && pSource != nullptr && *edited == *pSource)
        return;
    StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
    // A new brush is written and added to the library without touching the document. If that
    // fails, the grid is left as it is.
    if (!existing) {
        if (!StoreNewBrush(*edited, dialog.GetCategoryPath()))
            return;
    } else if (pSource != nullptr) {
        // The document receives copies of the edited brush, while the library below takes the
        // edited object itself.
        const bool defaultsChanged = ReplaceDocumentBrush(m_pDoc, m_pView, *pSource, *edited);
        if (library.Get(pSource->GetID()) != nullptr && !edited->GetFileName().IsEmpty()) {
            // The edited brush takes over the source's path, so a changed label does not move it
            // to another file.
            edited->SetFileName(pSource->GetFileName());
            // The file is replaced only once the edited brush is written
            // whole; a failed write leaves the brush and its file as they were.
            if (edited->SerializeFile(FALSE)) {
                library.Remove(pSource->GetID());
                library.Add(edited.Get());
            } else {
                ShowMessage(IDS_BRUSH_NOT_SAVED, pSource->GetFileName());
            }
        }
        if (defaultsChanged)
            CBrushPreviewWnd::RefreshFromSelection(nullptr);
    }
    // Refilling the grid selects by the document's selection, so the edited row is made current
    // again afterwards. The row is limited to what is left: row 7 in a grid that now has 5 cells
    // becomes 4, and an empty grid gives -1, no selection.
    const int item = m_menuItem;
    RefreshGrid();
    if (existing && item >= 0)
        m_grid.SetCurSel(std::min(item, m_grid.GetCount() - 1));
}

void BrushPane::AddBrush()
{
    // Forgets a row left by an earlier menu, as a new brush has none.
    m_menuItem = -1;
    EditBrush(nullptr, false);
}

void BrushPane::EditCurrentBrush()
{
    // The counted pointer keeps the brush alive while EditBrush takes it out of the library and
    // refills the grid, which drops its cell.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(GetBrushAt(m_menuItem));
    if (brush)
        EditBrush(brush.Get(), true);
    // Cleared after the edit and not before, because EditBrush reads the row to select it again.
    m_menuItem = -1;
}

void BrushPane::CopyBrush()
{
    Kernel::CPtr<QuarnGDI::CStroke_Brush> source(GetBrushAt(m_menuItem));
    // The row can go at once, since EditBrush restores a row just for an existing brush.
    m_menuItem = -1;
    if (!source)
        return;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush);
    *copy = *source;
    // A new brush: its own file is made when the dialog is confirmed.
    copy->SetFileName(L"");
    copy->SetFileName(L"", true);
    copy->SetLabel(QCResString(IDS_BRUSH_COPY_OF) + source->GetLabel());
    EditBrush(copy.Get(), false);
}

void BrushPane::DeleteBrush()
{
    // Held by a counted pointer because the brush is still used after its removal from the library
    // begins.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(GetBrushAt(m_menuItem));
    m_menuItem = -1;
    const BrushCategoryEntry* pEntry = GetSelectedCategory(true);
    if (!brush || pEntry == nullptr)
        return;
    // The file goes before the library's entry; a brush without a file just leaves the library.
    // The document's own brush table is not touched here.
    if (!brush->GetFileName().IsEmpty() && QCFileName::Exists(brush->GetFileName()))
        QCFileName::DeleteFile(brush->GetFileName());
    StrokeBrushManager_App::Instance().Remove(brush->GetID());
    FillGrid(pEntry->path);
}

// --- categories -----------------------------------------------------------------------------------

void BrushPane::AddCategory()
{
    // The braces matter: with round brackets this would declare a function and not a dialog.
    CStrokeBrushTreeEditDlg dialog { CString() };
    if (dialog.DoModal() != IDOK || m_combo.GetSafeHwnd() == nullptr)
        return;
    const BrushCategoryEntry* pParent = GetSelectedCategory(true);
    if (pParent == nullptr || pParent->path.IsEmpty())
        return;
    StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
    const CString path = library.MakeCategoryPath(pParent->path, dialog.GetName());
    // An unusable name or one already taken ends the command with nothing changed.
    if (path.IsEmpty() || QCFileName::Exists(path))
        return;
    if (!QCFileName::CreateFolder(path)) {
        ShowMessage(IDS_BRUSH_CATEGORY_NOT_MADE, dialog.GetName());
        return;
    }
    // The tree is built from the library's group names and not from the disk, so the new folder
    // must be registered before the rebuild. The rebuild also ends the use of pParent.
    library.AddGroupName(path);
    RebuildCategoryTree();
    // The new path may not be found as spelt here, since the match is exact; "Global" is then
    // selected, or failing that the tree's first item.
    const BrushCategoryEntry* pEntry = FindCategoryPath(m_categories, path);
    if (pEntry == nullptr)
        pEntry = FindCategoryPath(m_categories, StrokeBrushManager_App::GetBrushFolder());
    if (pEntry != nullptr)
        m_combo.SelectItem(pEntry->item);
    else
        m_combo.SelectItem(m_combo.GetTreeCtrl().GetRootItem());
    FillGrid(path);
}

void BrushPane::RenameCategory()
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(true);
    if (m_combo.GetSafeHwnd() == nullptr || pEntry == nullptr || pEntry->item == 0 || !CanChangeCategory())
        return;
    // Copied because the rebuild further down discards the entry.
    const CString oldPath = pEntry->path;
    const CString oldName = m_combo.GetItemText(pEntry->item);
    CStrokeBrushTreeEditDlg dialog(oldName);
    if (dialog.DoModal() != IDOK || dialog.GetName() == oldName)
        return;
    StrokeBrushManager_App& library = StrokeBrushManager_App::Instance();
    // The new name is placed in the old category's parent folder, so a rename does not move the
    // category elsewhere in the tree.
    const CString newPath = library.MakeCategoryPath(FolderOf(oldPath), dialog.GetName());
    if (newPath.IsEmpty())
        return;
    // A rename never takes the place of a folder or file already there.
    if (QCFileName::Exists(newPath) || QCFileName::IsFolder(newPath)) {
        AfxMessageBox(IDS_CATEGORY_EXISTS, MB_OK, static_cast<UINT>(-1));
        return;
    }
    // The folder moves first, with all it holds. If that fails, the library and the tree have not
    // been changed yet.
    if (!::MoveFileW(oldPath, newPath)) {
        ShowMessage(IDS_BRUSH_CATEGORY_NOT_RENAMED, dialog.GetName());
        return;
    }
    // Brushes in sub-categories move along: when "C:\b\ink" becomes "C:\b\wet", the file
    // "C:\b\ink\soft\a.vnr" keeps its part from position 9 and becomes "C:\b\wet\soft\a.vnr".
    // Without this, later saves and deletions would use the old path.
    const CString oldPrefix = oldPath + L"\\";
    for (auto it = library.Begin(); it != library.End(); ++it) {
        auto* pBrush = dynamic_cast<QuarnGDI::CStroke_Brush*>(it->second.Get());
        if (pBrush != nullptr && pBrush->GetFileName().Left(oldPrefix.GetLength()) == oldPrefix)
            pBrush->SetFileName(newPath + L"\\" + pBrush->GetFileName().Mid(oldPrefix.GetLength()));
    }
    library.RenameGroup(oldPath, newPath);
    RebuildCategoryTree();
    // The rebuild has selected "Global", so the grid is filled to match it and not the renamed
    // category.
    FillGrid(StrokeBrushManager_App::GetBrushFolder());
}

void BrushPane::DeleteCategory()
{
    const BrushCategoryEntry* pEntry = GetSelectedCategory(true);
    if (m_combo.GetSafeHwnd() == nullptr || m_grid.GetSafeHwnd() == nullptr || pEntry == nullptr || !CanChangeCategory())
        return;
    // Both are copied because the entry is gone by the end, erased with its item or replaced by
    // the rebuild.
    const CString path = pEntry->path;
    const QUITreeComboBox::Item item = pEntry->item;
    CString prompt;
    prompt.Format(QCResString(IDS_DELETE_CATEGORY), m_combo.GetItemText(item).GetString());
    if (!ConfirmStudioDelete(prompt))
        return;
    // The library forgets the category's brushes and sub-categories, and
    // deletes its folder without following a link out of it.
    const bool deleted = StrokeBrushManager_App::Instance().DeleteCategory(path);
    if (!deleted) {
        ShowMessage(IDS_BRUSH_CATEGORY_NOT_DELETED, path);
        // After a failure the tree is made anew from the groups the library still lists, which
        // leaves "Global" selected for the refill.
        RebuildCategoryTree();
        RefreshGrid();
        return;
    }
    // The parent has to be asked for before the item is deleted. There is one, as
    // CanChangeCategory has refused "Document" and "Global", the two items at the top.
    const QUITreeComboBox::Item parent = m_combo.GetParentItem(item);
    m_combo.DeleteTreeItem(item);
    // Sub-categories go with their parent item, so every entry whose item the combo no longer has
    // is dropped, not just the deleted one. Left in place, such an entry could be found by its
    // path and a missing item selected.
    m_categories.erase(std::remove_if(m_categories.begin(), m_categories.end(),
                                      [this](const auto& entry) { return !m_combo.HasItem(entry->item); }),
                       m_categories.end());
    m_combo.SelectItem(parent);
    // The command may have come from the open list, which is closed before the grid shows the
    // parent's brushes.
    m_combo.ShowDropDown(false);
    RefreshGrid();
}

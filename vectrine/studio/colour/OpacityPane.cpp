/*
 * Drives a dock pane of transparency swatches from three pieces of state: the shown category, the
 * gradient kind and the bitmap category. Commands and button presses change that state and call
 * FillGrid, which rebuilds the grid and, in step with it, m_entries, the map from grid items to
 * gallery indices. Clicks and drops turn the current item into a transparency that Apply sends to
 * the main window. A right click stores m_contextIndex in BuildOptionsMenu, and the edit and
 * delete commands depend on it. Gallery changes end in NotifyGallery, which gets the grid
 * refilled.
 */
#include "studio/colour/OpacityPane.h"

#include "dialogs/fills/GradientTranspDlg.h"
#include "dialogs/fills/PlasmaTranspDlg.h"
#include "dialogs/fills/ThreeAndFourColourTranspDlg.h"
#include "dialogs/fills/TransparencySolidEditorDlg.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "studio/colour/SwatchPaneParts.h"
#include "studio/frame/StudioConfirm.h"
#include "studio/panes/PortfolioCategoryDlg.h"
#include "view/VectrineView.h"

#include "Vectrine/FillsRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "Vectrine/StudioImagesRes.h"
#include "Vectrine/StudioRes.h"

#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <QuarnUiGdi/GridFillCell.h>

#include <QuarnGDI/transparency/TransparencyBitmap.h>
#include <QuarnGDI/transparency/TransparencyConical.h>
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/transparency/TransparencySquare.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>

#include <memory>
#include <type_traits>

IMPLEMENT_DYNCREATE(OpacityPane, VNDockPane)

BEGIN_MESSAGE_MAP(OpacityPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Gives each class a plain function whose address fits the make column below. The caller owns the
// new object.
template <class T>
QuarnGDI::CFill* MakeTransparency()
{
    return new T();
}

using namespace QuarnGDI;

// The gradient kinds the pane offers (no mesh): command, name, class.
struct TransKind {
    UINT command;
    UINT name;
    // FillGrid compares this for identity, so an entry of a class derived from it doesn't count as
    // the same kind.
    CRuntimeClass* type;
    QuarnGDI::CFill* (*make)();
};
const TransKind kTransKinds[] = {
    { 1883, IDS_GALLERY_BASE_LINEAR, RUNTIME_CLASS(CTransparencyLinear), &MakeTransparency<QuarnGDI::CTransparencyLinear> },
    { 1884, IDS_GALLERY_BASE_RADIAL, RUNTIME_CLASS(CTransparencyRadial), &MakeTransparency<QuarnGDI::CTransparencyRadial> },
    { 1750, IDS_GALLERY_BASE_ELLIPSE, RUNTIME_CLASS(CTransparencyEllipse), &MakeTransparency<QuarnGDI::CTransparencyEllipse> },
    { 1751, IDS_GALLERY_BASE_CONICAL, RUNTIME_CLASS(CTransparencyConical), &MakeTransparency<QuarnGDI::CTransparencyConical> },
    { 1885, IDS_GALLERY_BASE_PLASMA, RUNTIME_CLASS(CTransparencyFractal), &MakeTransparency<QuarnGDI::CTransparencyFractal> },
    { 1886, IDS_GALLERY_BASE_SQUARE, RUNTIME_CLASS(CTransparencySquare), &MakeTransparency<QuarnGDI::CTransparencySquare> },
    { 1887, IDS_GALLERY_BASE_FOUR, RUNTIME_CLASS(CTransparencyFourPoint), &MakeTransparency<QuarnGDI::CTransparencyFourPoint> },
    { 1888, IDS_GALLERY_BASE_THREE, RUNTIME_CLASS(CTransparencyThreePoint), &MakeTransparency<QuarnGDI::CTransparencyThreePoint> },
};

// Null means the command names no gradient kind; OnCommand relies on that to tell kind commands
// from others.
const TransKind* TransKindOf(UINT command)
{
    for (const TransKind& kind : kTransKinds)
        if (kind.command == command)
            return &kind;
    return nullptr;
}

// The edited transparency, or null when the editor was cancelled; the
// gradient editor shows the entry's name for editing too.
template <class Dialog>
QuarnGDI::CFill* RunTranspEditor(const QuarnGDI::CFill& transparency, CVectrineDoc* pDoc, CWnd* pParent, CString& name)
{
    // The plasma editor takes a fractal and the others a gradient. The static casts check nothing,
    // so the caller must already have tested the transparency's class.
    if constexpr (std::is_same_v<Dialog, CPlasmaTranspDlg>) {
        Dialog dialog(static_cast<const QuarnGDI::CFillFractal&>(transparency), pDoc, pParent);
        return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
    } else {
        Dialog dialog(static_cast<const QuarnGDI::CFillGradient&>(transparency), pDoc, pParent);
        if constexpr (std::is_same_v<Dialog, CGradientTranspDlg>)
            dialog.SetName(name);
        if (dialog.DoModal() != IDOK)
            return nullptr;
        // Reached only after OK, so a cancelled edit leaves the caller's name as it was. The other
        // editors never touch the name.
        if constexpr (std::is_same_v<Dialog, CGradientTranspDlg>)
            name = dialog.GetName();
        return dialog.GetResultFill();
    }
}

// The editor of a gradient transparency's kind; null when none was made.
QuarnGDI::CFill* EditGradientTransparency(const QuarnGDI::CFill& transparency, CVectrineDoc* pDoc, CWnd* pParent,
                                          CString& name)
{
    // The special kinds are tested before the general gradient, since RunTranspEditor treats three
    // and four point transparencies as gradients too and the last test would claim them. Null
    // stands both for a cancelled editor and for a kind without one; callers change nothing in
    // either case.
    if (dynamic_cast<const QuarnGDI::CTransparencyFractal*>(&transparency) != nullptr)
        return RunTranspEditor<CPlasmaTranspDlg>(transparency, pDoc, pParent, name);
    if (dynamic_cast<const QuarnGDI::CTransparencyThreePoint*>(&transparency) != nullptr ||
        dynamic_cast<const QuarnGDI::CTransparencyFourPoint*>(&transparency) != nullptr)
        return RunTranspEditor<CThreeAndFourColourTranspDlg>(transparency, pDoc, pParent, name);
    if (dynamic_cast<const QuarnGDI::CFillGradient*>(&transparency) != nullptr)
        return RunTranspEditor<CGradientTranspDlg>(transparency, pDoc, pParent, name);
    return nullptr;
}

} // namespace

OpacityPane::OpacityPane() : VNDockPane(IDS_PANE_TRANSPARENCY, CSize(250, 150), CSize(250, 250), CSize(250, 1000)) {}

// The window goes while this object and its child controls are still whole; member destructors run
// only after this body.
OpacityPane::~OpacityPane()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT OpacityPane::GetTabCommandID() const { return ID_TAB_TRANSPARENCY; }

// Returning -1 makes the creation of the window fail.
int OpacityPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    // Must precede the buttons, which are given a pointer to this bitmap. It is a member so that
    // it lives as long as they do.
    m_images.LoadMappedBitmap(IDB_SWATCHES_PANE_BUTTONS);
    if (!CreatePaneButtons(this, m_images,
                           { { m_solid, IdSolid, 3, L"Solid" }, { m_gradient, IdGradient, 1, L"Gradient" },
                             { m_bitmap, IdBitmap, 2, L"Bitmap" } }))
        return -1;
    const CRect none(0, 0, 10, 10);
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, none, this, IdGrid, 0x70000))
        return -1;
    // Comes last because it presses the buttons and fills the grid, and FillGrid does nothing
    // until the grid has a window.
    Press(CategorySolid, false);
    return 0;
}

void OpacityPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // A size message can arrive before OnCreate has made the grid, and an empty client area leaves
    // nothing to lay out.
    if (cx <= 0 || cy <= 0 || m_grid.GetSafeHwnd() == nullptr)
        return;
    m_solid.MoveWindow(5, 5, 24, 24);
    m_gradient.MoveWindow(29, 5, 36, 24);
    m_bitmap.MoveWindow(65, 5, 36, 24);
    // Leaves a margin of 5 at the sides and the bottom: a client area of 250 by 250 gives a grid
    // of 240 by 211, ending at 245 both ways.
    m_grid.MoveWindow(5, 34, cx - 10, cy - 39);
    SizeGrid();
}

int OpacityPane::StoredCellSize(Category category)
{
    const CPanePrefs& prefs = CPreferences::Panes();
    switch (category) {
    case CategorySolid: return prefs.GetOpacityPaneViewPalette();
    case CategoryGradient: return prefs.GetOpacityPaneViewGradient();
    default: return prefs.GetOpacityPaneViewBitmap();
    }
}

void OpacityPane::StoreCellSize(Category category, int size)
{
    CPanePrefs& prefs = CPreferences::Panes();
    switch (category) {
    case CategorySolid: prefs.SetOpacityPaneViewPalette(size); break;
    case CategoryGradient: prefs.SetOpacityPaneViewGradient(size); break;
    default: prefs.SetOpacityPaneViewBitmap(size); break;
    }
}

void OpacityPane::SizeGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    // The list style always follows the category's stored size (-1).
    const int size = StoredCellSize(m_category);
    // In both branches the first argument is the style taken away and the second the style added,
    // so switching views never leaves the old style behind.
    if (size == -1) {
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
        m_grid.SetCellSize(16);
    } else {
        m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
        // A stored size of 0, or a negative one other than -1, falls back to 16.
        m_grid.SetCellSize(size > 0 ? size : 16);
    }
}

// Outside the bitmap category the default menu is returned unchanged. For bitmaps the category
// commands are added, with deletion greyed unless the category is the user's own.
HMENU OpacityPane::GetContextMenu()
{
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatch");
    if (hMenu == nullptr || m_category != CategoryBitmap)
        return hMenu;
    AppendNamedMenuItems(hMenu, L"VectrineStudioBitmapCategory");
    if (!CBitmapCategoryTable::Instance().IsUserCategory(m_bitmapCategory))
        ::EnableMenuItem(hMenu, ID_SWATCH_DELETE_CATEGORY, MF_BYCOMMAND | MF_GRAYED);
    return hMenu;
}

void OpacityPane::Press(Category category, bool menuPart)
{
    m_category = category;
    m_solid.SetPressed(category == CategorySolid);
    m_gradient.SetPressed(category == CategoryGradient);
    m_bitmap.SetPressed(category == CategoryBitmap);
    // The grid is refilled before any menu opens, so it already shows the new category while the
    // user chooses.
    FillGrid();
    if (!menuPart)
        return;
    CMenu menu;
    if (category == CategoryGradient) {
        // From here the CMenu owns the handle and destroys it on return. Attach fails on a null
        // handle, which ends the press without a menu.
        if (!menu.Attach(QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatchGradient")))
            return;
        // This command has no row in kTransKinds, so choosing it would select nothing.
        menu.DeleteMenu(1889, MF_BYCOMMAND);
        menu.CheckMenuItem(m_gradientKind, MF_BYCOMMAND | MF_CHECKED);
    } else if (category == CategoryBitmap) {
        menu.CreatePopupMenu();
        // Category i gets the command IdBitmapCategoryFirst + i, which OnCommand turns back into
        // i; the item for category 6 sends 2130.
        AppendBitmapCategories(menu, m_bitmapCategory, false, IdBitmapCategoryFirst, int(MaxListed));
    } else {
        return;
    }
    CRect button;
    (category == CategoryGradient ? m_gradient : m_bitmap).GetWindowRect(&button);
    // The choice arrives later as a command to this pane, handled in OnCommand.
    menu.TrackPopupMenu(TPM_RIGHTALIGN | TPM_RIGHTBUTTON, button.right, button.bottom, this);
}

// Every cell added gets a matching push to m_entries; a cell without one would shift the gallery
// index of all items after it. For example, with a gallery of flat, linear, flat, the solid grid
// has entries {0, 2} and the linear grid {-1, 1}.
void OpacityPane::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.RemoveAll();
    m_entries.clear();
    if (m_category != CategorySolid) {
        m_grid.AddCell(new QuarnUiGdi::CGridFillCellNone(QuarnGDI::CTransparencyNone()));
        m_entries.push_back(-1);
    }
    if (m_category == CategoryBitmap) {
        CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
        // The category is -1 once the last one has been deleted; the grid then holds just the none
        // swatch.
        if (m_bitmapCategory >= 0) {
            bitmaps.SetCurrentTransparencyCategory(m_bitmapCategory);
            for (int n = 0; n < bitmaps.GetBitmapCount(m_bitmapCategory); ++n) {
                std::unique_ptr<CTransparencySharedBitmap> picture(bitmaps.CreateTransparency(m_bitmapCategory, n));
                if (picture) {
                    m_grid.AddCell(new QuarnUiGdi::CGridTransCell(*picture, bitmaps.GetBitmapName(m_bitmapCategory, n)));
                    // Pictures live in the category table and not in the gallery, so they have no
                    // gallery index to record.
                    m_entries.push_back(-1);
                }
            }
        }
    } else {
        const CTransTable& gallery = *GetDefaultTransTable();
        const TransKind* pKind = TransKindOf(m_gradientKind);
        for (int i = 0; i < gallery.GetCount(); ++i) {
            const QuarnGDI::CFill* pEntry = gallery.GetAt(i);
            // Bitmap transparencies in the gallery are passed over here; the bitmap category takes
            // its swatches from the category table.
            if (pEntry == nullptr || dynamic_cast<const QuarnGDI::CTransparencyBitmap*>(pEntry) != nullptr)
                continue;
            const bool flat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pEntry) != nullptr;
            // Solid takes the flat entries. Gradient takes those whose runtime class is exactly
            // the chosen kind's, so an unknown kind lists nothing.
            const bool taken = m_category == CategorySolid
                                   ? flat
                                   : !flat && pKind != nullptr && pEntry->GetRuntimeClass() == pKind->type;
            if (!taken)
                continue;
            m_grid.AddCell(new QuarnUiGdi::CGridTransCell(*pEntry, gallery.GetEntryName(i)));
            m_entries.push_back(i);
        }
    }
    // The cell size belongs to the category, which may have changed since the last fill.
    SizeGrid();
}

// An item outside the grid gives -1 as well, so callers may pass -1 for no item.
int OpacityPane::EntryOfItem(int item) const
{
    return item >= 0 && item < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(item)] : -1;
}

QuarnGDI::CFill* OpacityPane::GetCellTransparency(bool report) const
{
    const int item = m_grid.GetCurSel();
    if (item < 0 || item >= m_grid.GetCount())
        return nullptr;
    // Item 0 is the none swatch except in the solid category, where it is the first flat entry.
    if (item == 0 && m_category != CategorySolid)
        return new QuarnGDI::CTransparencyNone();
    if (m_category == CategoryBitmap) {
        CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
        // The none swatch takes item 0, hence the 1 subtracted. A failure is shown to the user
        // only if the caller asked for a report.
        CTransparencySharedBitmap* pPicture = bitmaps.CreateTransparencyFromSource(m_bitmapCategory, item - 1);
        if (pPicture == nullptr && report)
            ReportUnloadablePicture(bitmaps.GetSourcePath(m_bitmapCategory, item - 1));
        return pPicture;
    }
    const QuarnGDI::CFill* pEntry = GetDefaultTransTable()->GetAt(EntryOfItem(item));
    // The caller gets a clone, so that freeing or changing it leaves the gallery's entry alone.
    return pEntry != nullptr ? pEntry->Clone() : nullptr;
}

// The transparency is freed when this returns, so a receiver that wants to keep it needs its own
// copy. Only a click reports a picture that can't be loaded; a failed drop stays silent.
void OpacityPane::Apply(UINT code, bool focus)
{
    const std::unique_ptr<QuarnGDI::CFill> transparency(GetCellTransparency(code == StudioApplyTrans));
    if (transparency)
        NotifyMainWnd(StudioNotifyId, code, StudioWord(transparency.get()));
    // Focus moves to the drawing even when there was no transparency to send.
    if ((focus || code == StudioTransDrop) && m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

BOOL OpacityPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr || pHeader->idFrom != IdGrid)
        return VNDockPane::OnNotify(wParam, lParam, pResult);
    switch (pHeader->code) {
    case QuarnUiGdi::CGridCtrl::Clicked: Apply(StudioApplyTrans, true); break;
    // The main window's answer is handed back to the grid as the result of its notification.
    case QuarnUiGdi::CGridCtrl::Dragging: *pResult = NotifyMainWnd(StudioNotifyId, StudioTransDragCursor, 0); break;
    case QuarnUiGdi::CGridCtrl::Dropped: Apply(StudioTransDrop, false); break;
    case QuarnUiGdi::CGridCtrl::RightClicked: {
        // For this code the header is the start of a larger record that also carries the item and
        // the point.
        const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(lParam);
        TrackOptionsMenu(this, BuildOptionsMenu(pRecord->item), pRecord->point);
        break;
    }
    default: break;
    }
    // Grid notifications with other codes also count as handled and don't reach the base class.
    return TRUE;
}

// Records the item in m_contextIndex before the menu exists, because the menu's commands carry no
// item of their own. The index leaves out the none swatch: gradient item 3 gives 2, while the none
// swatch and a click beside the items both give -1.
HMENU OpacityPane::BuildOptionsMenu(int item)
{
    m_contextIndex = item - NoneOffset() < 0 ? -1 : item - NoneOffset();
    CMenu menu;
    if (!menu.Attach(QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineSwatchOptions")))
        return nullptr;
    menu.DeleteMenu(ID_SWATCH_ADD_LINKED, MF_BYCOMMAND);
    menu.DeleteMenu(ID_SWATCH_PALETTE_MANAGER, MF_BYCOMMAND);
    // Removes whatever is last once the two commands above are gone, so it has to follow them.
    menu.DeleteMenu(menu.GetMenuItemCount() - 1, MF_BYPOSITION);
    // A bitmap category that isn't the user's own can't be added to or deleted from.
    const bool preset = m_category == CategoryBitmap && !CBitmapCategoryTable::Instance().IsUserCategory(m_bitmapCategory);
    const auto enable = [&menu](UINT id, bool on) { menu.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(ID_SWATCH_ADD, !preset);
    enable(ID_SWATCH_EDIT, m_category != CategoryBitmap && m_contextIndex >= 0);
    enable(ID_SWATCH_DELETE, !preset && m_contextIndex >= 0);
    // Detach keeps the CMenu destructor from destroying the menu that the caller now owns.
    return menu.Detach();
}

// Counts up from the number of grid items until the gallery has no such title. With four gradients
// and the none swatch shown, the first number tried is 5. The result is empty for an unknown kind.
CString OpacityPane::UniqueEntryName() const
{
    const TransKind* pKind = TransKindOf(m_gradientKind);
    if (pKind == nullptr)
        return CString();
    const CString base = QCResString(pKind->name);
    for (int n = m_grid.GetCount();; ++n) {
        CString name;
        name.Format(L"%s %d", static_cast<LPCWSTR>(base), n);
        if (GetDefaultTransTable()->FindByTitle(name) < 0)
            return name;
    }
}

// With a document, the broadcast carries the hint that OnDocumentUpdate answers by refilling the
// grid. Without one nobody would send it, so the grid is refilled here.
void OpacityPane::NotifyGallery()
{
    if (m_pDoc == nullptr) {
        FillGrid();
        return;
    }
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::TransparencyGallery);
    m_pDoc->CloseCmdGroup();
}

void OpacityPane::AddEntry()
{
    CTransTable& gallery = *GetDefaultTransTable();
    if (m_category == CategorySolid) {
        CTransparencySolidEditorDlg dialog(QuarnGDI::CTransparencyFlat(255), this);
        if (dialog.DoModal() != IDOK)
            return;
        // The dialog and its transparency end with this block, so the gallery is given a clone.
        gallery.Add(dialog.GetTransparency().Clone(), dialog.GetDescription());
    } else if (m_category == CategoryGradient) {
        const TransKind* pKind = TransKindOf(m_gradientKind);
        if (pKind == nullptr)
            return;
        // Serves only as the editor's starting point and is freed here; the gallery receives the
        // separate object that the editor returns.
        const std::unique_ptr<QuarnGDI::CFill> fresh(pKind->make());
        CString name = UniqueEntryName();
        QuarnGDI::CFill* pResult = EditGradientTransparency(*fresh, m_pDoc, this, name);
        if (pResult == nullptr)
            return;
        gallery.Add(pResult, name);
    } else {
        // The category's table tells the document of its new pictures.
        AddBitmapsToCategory(this, m_bitmapCategory);
        return;
    }
    NotifyGallery();
}

void OpacityPane::EditEntry()
{
    CTransTable& gallery = *GetDefaultTransTable();
    // Adding the offset undoes the subtraction in BuildOptionsMenu. An index of -1 ends at entry
    // -1 in each category, and so do pictures, so neither can be edited.
    const int entry = EntryOfItem(m_contextIndex + NoneOffset());
    const QuarnGDI::CFill* pEntry = entry >= 0 ? gallery.GetAt(entry) : nullptr;
    if (pEntry == nullptr)
        return;
    if (const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pEntry)) {
        CTransparencySolidEditorDlg dialog(*pFlat, this);
        if (dialog.DoModal() != IDOK)
            return;
        // Replace reuses the same index, so an edited entry keeps its place in the gallery.
        gallery.Replace(entry, dialog.GetTransparency().Clone(), dialog.GetDescription());
    } else if (CString name = gallery.GetEntryName(entry);
               QuarnGDI::CFill* pResult = EditGradientTransparency(*pEntry, m_pDoc, this, name)) {
        // The gallery gets the editor's result without a clone. The name is the entry's old one
        // unless the gradient editor changed it.
        gallery.Replace(entry, pResult, name);
    } else {
        return;
    }
    NotifyGallery();
}

// Deletes the item last right-clicked, not the one selected in the grid, and only after the user
// confirms.
void OpacityPane::DeleteEntry()
{
    const int item = m_contextIndex + NoneOffset();
    QuarnUiGdi::CGridCell* pCell = m_contextIndex >= 0 ? m_grid.GetCell(item) : nullptr;
    if (pCell == nullptr)
        return;
    CString prompt;
    prompt.Format(L"Delete Transparency '%s'.  Are you sure?", static_cast<LPCWSTR>(pCell->GetToolTip()));
    if (!ConfirmStudioDelete(prompt))
        return;
    if (m_category == CategoryBitmap)
        CBitmapCategoryTable::Instance().RemoveThumbnail(m_bitmapCategory, m_contextIndex);
    else if (const int entry = EntryOfItem(item); entry >= 0)
        GetDefaultTransTable()->Remove(entry);
    // Removing an entry can shift the gallery indices held in m_entries, so the grid must be
    // rebuilt before they are used again.
    NotifyGallery();
}

BOOL OpacityPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // True only for a click on the menu part of the gradient or bitmap button. BN_CLICKED is 0, as
    // is the high word of a menu command, so the window handle must be compared too.
    const bool menuPart = [&] {
        auto* pButton = id == IdGradient ? &m_gradient : id == IdBitmap ? &m_bitmap : nullptr;
        return pButton != nullptr && HIWORD(wParam) == BN_CLICKED &&
               reinterpret_cast<HWND>(lParam) == pButton->GetSafeHwnd() && pButton->WasMenuPartPressed();
    }();
    switch (id) {
    case IdSolid: Press(CategorySolid, false); return TRUE;
    case IdGradient: Press(CategoryGradient, menuPart); return TRUE;
    case IdBitmap: Press(CategoryBitmap, menuPart); return TRUE;
    case 1859:
    case 2037:
    case 2038: {
        // One row per category, in the order of the enum, with the small and the large cell size.
        // Command 2037 in the bitmap category stores 64, 1859 stores 28, and 2038 stores -1 for
        // the list.
        const int sizes[3][2] = { { 19, 28 }, { 19, 28 }, { 28, 64 } };
        StoreCellSize(m_category, id == 2038 ? -1 : sizes[m_category][id == 2037 ? 1 : 0]);
        FillGrid();
        return TRUE;
    }
    case ID_SWATCH_ADD: AddEntry(); return TRUE;
    case ID_SWATCH_EDIT: EditEntry(); return TRUE;
    case ID_SWATCH_DELETE: DeleteEntry(); return TRUE;
    case ID_SWATCH_ADD_CATEGORY:
        // The helper changes m_bitmapCategory only when it succeeds, so a cancelled dialog leaves
        // the shown category alone.
        if (AddUserBitmapCategory(this, m_bitmapCategory))
            NotifyGallery();
        return TRUE;
    case ID_SWATCH_DELETE_CATEGORY:
        if (DeleteUserBitmapCategory(m_bitmapCategory))
            NotifyGallery();
        return TRUE;
    default: break;
    }
    // Accepts 2124 to 2174, the ids that Press can hand out with at most 51 categories listed.
    if (id >= IdBitmapCategoryFirst && id < IdBitmapCategoryFirst + MaxListed) {
        m_bitmapCategory = static_cast<int>(id - IdBitmapCategoryFirst);
        FillGrid();
        return TRUE;
    }
    if (TransKindOf(id) != nullptr) {
        m_gradientKind = id;
        FillGrid();
        return TRUE;
    }
    return VNDockPane::OnCommand(wParam, lParam);
}

void OpacityPane::SelectCurrent()
{
    const QuarnGDI::CFill* pCurrent = nullptr;
    if (m_pDoc != nullptr) {
        const CBaseDoVector& selected = m_pDoc->GetSelection().GetObjects();
        // Only the first selected object counts. With nothing selected, or an object that isn't
        // filled, the document's default transparency is looked up instead.
        const auto* pFilled = selected.empty() ? nullptr : dynamic_cast<const CFilledDo*>(selected.front().Get());
        pCurrent = pFilled != nullptr ? &pFilled->GetTransparency() : &m_pDoc->GetObjectDefaults().GetTransparency(0);
    }
    if (pCurrent == nullptr) {
        m_grid.SetCurSel(0);
        return;
    }
    m_grid.SetCurSel(m_grid.FindFill(*pCurrent));
}

void OpacityPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    const auto bits = static_cast<unsigned>(hint);
    // A hint of 0 is MFC's plain update with no details, so everything is rebuilt. Hints are bit
    // sets and may combine several changes.
    if (bits == 0 || (bits & (DocHint::BitmapCategories | DocHint::TransparencyGallery)) != 0) {
        FillGrid();
        return;
    }
    // These changes leave the swatches as they are and only move the mark. SelectCurrent doesn't
    // check the grid's window itself, hence the test here.
    if ((bits & (DocHint::EndChange | DocHint::EndEdit)) != 0 && m_grid.GetSafeHwnd() != nullptr)
        SelectCurrent();
}

/*
 * Shows swatches of one category at a time, document colours, application palettes, gradients or
 * bitmaps, and applies the one clicked or dropped to the view's fill or line. PressCategory,
 * SetViewMode and the Show methods change what is shown and then rebuild the grid through
 * FillGrid. Cell 0 is the swatch for no fill, so entry i of the shown source belongs to cell i +
 * 1, and the selecting and loading code converts between the two. Choices leave the pane as
 * notifications to the main window, while document hints come back through OnDocumentUpdate to
 * refresh the display, the grid and the selection.
 */
#include "studio/colour/FillPane.h"

#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/colour/AppPalettes.h"
#include "model/colour/ColourTableVn.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "model/settings/UnreadableCopies.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "studio/colour/SwatchPaneParts.h"
#include "Vectrine/StudioImagesRes.h"
#include "Vectrine/StudioRes.h"
#include "view/VectrineView.h"

#include <QUI/MenuMgr.h>

#include <QuarnUiGdi/GridFillCell.h>

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(FillPane, VNDockPane)

BEGIN_MESSAGE_MAP(FillPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr unsigned kSwatchRefreshHints = DocHint::ObjectDefaults | DocHint::TextLayout | DocHint::EndEdit | DocHint::EndChange;
constexpr unsigned kSwatchViewActivated = 0x800;

// Ties a menu command to the function that fetches its gallery table. The command doubles as the
// value of m_gradientKind, so the same number ticks the menu item in ShowCategoryMenu and is
// recognised in OnCommand.
struct GradientKind {
    UINT command;
    CFillTable* (*table)();
};
const GradientKind kGradientKinds[] = {
    { 1883, &GetLinearFillTable }, { 1884, &GetRadialFillTable },        { 1750, &GetEllipseFillTable },
    { 1751, &GetConicalFillTable }, { 1885, &GetFractalFillTable },      { 1886, &GetSquareFillTable },
    { 1887, &GetFourColourFillTable }, { 1888, &GetThreeColourFillTable }, { 1889, &GetMeshFillTable },
};

// The small and large swatch sizes in pixels, by category.
struct SwatchSizes {
    int small;
    int large;
};
// SetViewMode indexes this directly with the category, so the rows must follow the order of the
// Category values, one row for each.
constexpr SwatchSizes kSwatchSizes[] = { { 19, 28 }, { 19, 28 }, { 19, 28 }, { 28, 64 } };

// The cell size a category keeps in the preferences (-1: list view).
int StoredCellSize(FillPane::Category category)
{
    const CPanePrefs& prefs = CPreferences::Panes();
    switch (category) {
    case FillPane::CategoryPalettes: return prefs.GetFillPaneListViewPalette();
    case FillPane::CategoryGradient: return prefs.GetFillPaneListViewGradient();
    case FillPane::CategoryBitmap: return prefs.GetFillPaneListViewBitmap();
    default: return prefs.GetFillPaneListViewDocument();
    }
}

// The cases must pair up with those of StoredCellSize, or a category would read back another one's
// setting.
void StoreCellSize(FillPane::Category category, int size)
{
    CPanePrefs& prefs = CPreferences::Panes();
    switch (category) {
    case FillPane::CategoryPalettes: prefs.SetFillPaneListViewPalette(size); break;
    case FillPane::CategoryGradient: prefs.SetFillPaneListViewGradient(size); break;
    case FillPane::CategoryBitmap: prefs.SetFillPaneListViewBitmap(size); break;
    default: prefs.SetFillPaneListViewDocument(size); break;
    }
}

// Gives null for a null fill as well as for one that is not solid, so callers can pass what they
// have and use the result to tell colours from gradients and pictures. The cast relies on the
// IsSolid test before it.
const QuarnGDI::CColour* SolidColour(const QuarnGDI::CFill* pFill)
{
    return pFill != nullptr && pFill->IsSolid() ? static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetColour() : nullptr;
}

} // namespace

FillPane::FillPane() : VNDockPane(IDS_PANE_SWATCHES, CSize(250, 150), CSize(250, 500), CSize(250, 1000))
{
    CAppPalettes& palettes = GetAppPalettes();
    const CString last = CPreferences::Panes().GetFillPanePalette();
    // The palette is remembered by file name, since its index can change when files come or go.
    // With nothing remembered the first file is taken, or -1 when there is none.
    m_paletteIndex = last.IsEmpty() ? (palettes.GetFileCount() > 0 ? 0 : -1) : palettes.FindPaletteFile(last);
}

FillPane::~FillPane()
{
    CAppPalettes& palettes = GetAppPalettes();
    if (palettes.GetFileCount() > 0 && m_paletteIndex >= 0)
        CPreferences::Panes().SetFillPanePalette(palettes.GetFileName(m_paletteIndex));
    // The window goes while the buttons, the grid and the display still exist; as members they are
    // destroyed only after this body.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

int FillPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    m_images.LoadMappedBitmap(IDB_SWATCHES_PANE_BUTTONS);
    if (!CreatePaneButtons(this, m_images,
                           { { m_palettes, IdPalettes, 0, L"Palettes" },
                             { m_gradient, IdGradient, 1, L"Gradient" },
                             { m_bitmap, IdBitmap, 2, L"Bitmap" },
                             { m_document, IdDocument, 3, L"Document Palette" } }))
        return -1;
    // The rectangle is provisional; OnSize puts the controls in place.
    const CRect none(0, 0, 10, 10);
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, none, this, IdGrid, 0x70000))
        return -1;
    m_pGallery = GetLinearFillTable();
    if (!m_display.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(5, 5, 30, 30), this, IdDisplay))
        return -1;
    m_display.SetSettings(4, 0);
    // The remembered palette is loaded first, without changing the category, so that it is ready
    // when Palettes is pressed. The pane itself then opens on the document's colours.
    if (m_paletteIndex >= 0)
        ShowPalette(m_paletteIndex);
    PressCategory(CategoryDocument);
    return 0;
}

void FillPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || m_grid.GetSafeHwnd() == nullptr)
        return;
    // The buttons are placed from the right edge. At a width of 250 they start at 113, 137, 173
    // and 209, and the last one ends at 245, level with the grid's right side.
    m_display.MoveWindow(5, 5, 25, 25);
    m_document.MoveWindow(cx - 137, 5, 24, 24);
    m_palettes.MoveWindow(cx - 113, 5, 36, 24);
    m_gradient.MoveWindow(cx - 77, 5, 36, 24);
    m_bitmap.MoveWindow(cx - 41, 5, 36, 24);
    m_grid.MoveWindow(5, 36, cx - 10, cy - 39);
}

void FillPane::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    // The working entry of AutoAddColour belongs to the old document's table, so it is forgotten
    // when the document changes. The test comes before the base class is given the new document.
    if (m_pDoc != pDoc) {
        m_pAutoAdded = nullptr;
        m_pAutoAddedCopy.reset();
    }
    VNDockPane::SetActiveView(pDoc, pView);
    if (GetSafeHwnd() != nullptr)
        FillGrid();
}

UINT FillPane::GetTabCommandID() const
{
    return ID_TAB_SWATCHES;
}

void FillPane::NotifyColours()
{
    if (m_pDoc == nullptr)
        return;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::ColoursChanged);
    m_pDoc->CloseCmdGroup();
}

QuarnUiGdi::FlexiDlgButton& FillPane::GetCategoryButton(Category category)
{
    switch (category) {
    case CategoryPalettes: return m_palettes;
    case CategoryGradient: return m_gradient;
    case CategoryBitmap: return m_bitmap;
    default: return m_document;
    }
}

int FillPane::CellSize() const
{
    const int size = StoredCellSize(m_category);
    // List view is stored as -1; it and 0 both fall back to cells of 16 pixels.
    return size <= 0 ? 16 : size;
}

void FillPane::PressCategory(Category category)
{
    // The category is set first because CellSize, SetViewMode and FillGrid read it.
    m_category = category;
    for (Category c : { CategoryDocument, CategoryPalettes, CategoryGradient, CategoryBitmap })
        GetCategoryButton(c).SetPressed(c == category);
    // SetViewMode sets the list style and fills the grid itself, hence the early return.
    if (StoredCellSize(category) == -1) {
        SetViewMode(IdListView);
        return;
    }
    m_grid.SetCellSize(CellSize());
    m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
    FillGrid();
}

void FillPane::ShowCategoryMenu(Category category)
{
    CMenu menu;
    if (category == CategoryGradient) {
        if (HMENU hKinds = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatchGradient"))
            menu.Attach(hKinds);
        else
            return;
        // The tick relies on m_gradientKind being the command of the kind shown.
        menu.CheckMenuItem(m_gradientKind, MF_BYCOMMAND | MF_CHECKED);
    } else {
        menu.CreatePopupMenu();
        if (category == CategoryPalettes) {
            CAppPalettes& palettes = GetAppPalettes();
            // The limit keeps the commands within the MaxListed ids that OnCommand maps back to
            // palette indexes; palettes beyond it are not offered.
            for (int i = 0; i < palettes.GetFileCount() && i < int(MaxListed); ++i) {
                CString name = palettes.GetFileName(i);
                // The last four characters, the room of a dot and a three-letter extension, are
                // cut off. A shorter name becomes empty instead of giving a negative length.
                name = name.Left(std::max(0, name.GetLength() - 4));
                menu.AppendMenu(MF_STRING | (i == m_paletteIndex ? MF_CHECKED : 0), IdPaletteFirst + i, name);
            }
        } else {
            AppendBitmapCategories(menu, m_bitmapCategory, true, IdBitmapCategoryFirst, int(MaxListed));
        }
    }
    if (menu.GetMenuItemCount() == 0)
        return;
    CRect button;
    GetCategoryButton(category).GetWindowRect(&button);
    // The menu's right edge lines up with the button's. This pane is the owner, so the choice
    // arrives in OnCommand.
    menu.TrackPopupMenu(TPM_RIGHTALIGN | TPM_RIGHTBUTTON, button.right, button.bottom, this);
}

void FillPane::SetViewMode(UINT command)
{
    const SwatchSizes& sizes = kSwatchSizes[m_category];
    if (command == IdListView) {
        StoreCellSize(m_category, -1);
        m_grid.SetCellSize(16);
        m_grid.ModifyGridStyle(0, QuarnUiGdi::CGridCtrl::ListStyle);
    } else {
        // A command other than IdListView or IdSmallSwatch counts as the large size.
        const int size = command == IdSmallSwatch ? sizes.small : sizes.large;
        StoreCellSize(m_category, size);
        m_grid.SetCellSize(size);
        m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
    }
    FillGrid();
}

// Loads the palette file at an index and makes it the current palette; an index out of range
// changes nothing. The grid is rebuilt even after a failed load.
void FillPane::ShowPalette(int index)
{
    CAppPalettes& palettes = GetAppPalettes();
    if (index < 0 || index >= palettes.GetFileCount())
        return;
    const CString name = palettes.GetFileName(index);
    Kernel::CPtr<CColourTableVnUser> palette(new CColourTableVnUser(name));
    const CString path = palette->GetPath().GetPathName();
    // Taken before the load, because loading may itself note the file as unreadable. If the note
    // is new after a failed load, the user has been told already and the message below is left
    // out; if it was there before, or there is still none, the message is shown.
    const bool noted = CUnreadableCopies::IsNoted(path);
    if (palette->LoadFromFile()) {
        palettes.SetCurrentPalette(palette.Get());
        m_paletteIndex = index;
    } else if (noted || !CUnreadableCopies::IsNoted(path)) {
        // The palette shown stays, and so does its index; a damaged file was
        // named by the settings' own message already.
        CString text;
        text.Format(L"Failed to load %s.", name.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // Shown from its menu, a palette is shown in swatches, whatever the view.
    const int size = StoredCellSize(CategoryPalettes);
    // The stored setting is not changed here, so a palette category kept as a list returns to the
    // list when its button is next pressed.
    m_grid.SetCellSize(size <= 0 ? 16 : size);
    m_grid.ModifyGridStyle(QuarnUiGdi::CGridCtrl::ListStyle, 0);
    FillGrid();
}

void FillPane::ShowBitmapCategory(int index)
{
    if (index < 0 || index >= CBitmapCategoryTable::Instance().GetCount())
        return;
    m_bitmapCategory = index;
    FillGrid();
}

// Looks the command up in the table of kinds; a command that is not there leaves the gallery as it
// is.
void FillPane::ShowGradientKind(UINT command)
{
    for (const GradientKind& kind : kGradientKinds)
        if (kind.command == command) {
            m_gradientKind = command;
            m_pGallery = kind.table();
            FillGrid();
        }
}

// Null means that the swatches do not come from a colour table, as for gradients and bitmaps, or
// that no document is set. FillGrid then tries its other sources and SelectFill clears the
// selection.
const CColourTableVn* FillPane::ShownTable() const
{
    if (m_category == CategoryDocument)
        return m_pDoc != nullptr ? &m_pDoc->GetColourTable() : nullptr;
    if (m_category == CategoryPalettes)
        return GetAppPalettes().GetCurrentPalette();
    return nullptr;
}

void FillPane::FillGrid()
{
    if (m_pDoc == nullptr || m_grid.GetSafeHwnd() == nullptr)
        return;
    // Emptying the grid also loses its selection, so callers that need one set it again
    // afterwards.
    m_grid.RemoveAll();
    m_grid.AddCell(new QuarnUiGdi::CGridFillCellNone(QuarnGDI::CFillNone(0)));
    if (const CColourTableVn* pTable = ShownTable()) {
        for (int i = 0; i < pTable->GetCount(); ++i)
            if (const QuarnGDI::CColour* pColour = pTable->GetAt(i))
                m_grid.AddCell(new QuarnUiGdi::CGridFillCell(QuarnGDI::CFillSolid(*pColour)));
    } else if (m_category == CategoryGradient && m_pGallery != nullptr) {
        for (int i = 0; i < m_pGallery->GetCount(); ++i)
            if (const QuarnGDI::CFill* pFill = m_pGallery->GetAt(i))
                m_grid.AddCell(new QuarnUiGdi::CGridFillCell(*pFill, m_pGallery->GetEntryName(i)));
    } else if (m_category == CategoryBitmap) {
        CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
        for (int i = 0; i < bitmaps.GetBitmapCount(m_bitmapCategory); ++i) {
            std::unique_ptr<CFillSharedBitmap> fill(bitmaps.CreateFill(m_bitmapCategory, i));
            if (fill)
                m_grid.AddCell(new QuarnUiGdi::CGridFillCell(*fill, bitmaps.GetBitmapName(m_bitmapCategory, i)));
        }
    }
    // m_contextIndex counts entries, not cells: entry 4 selects cell 5, provided the grid has at
    // least six cells.
    if (m_contextIndex >= 0 && m_contextIndex + 1 < m_grid.GetCount())
        m_grid.SetCurSel(m_contextIndex + 1);
}

// Selects the cell that shows a given fill. No fill object clears the selection, the none fill
// takes cell 0, and a solid fill is searched in the shown colour table; gradients and pictures
// select nothing.
void FillPane::SelectFill(const QuarnGDI::CFill* pFill)
{
    if (pFill == nullptr) {
        m_grid.SetCurSel(-1);
        return;
    }
    if (pFill->IsNone()) {
        m_grid.SetCurSel(0);
        return;
    }
    const QuarnGDI::CColour* pColour = SolidColour(pFill);
    const CColourTableVn* pTable = ShownTable();
    if (pColour == nullptr || pTable == nullptr) {
        m_grid.SetCurSel(-1);
        return;
    }
    // Find is asked only when FindSame has no entry. An index of -1 from both clears the
    // selection.
    int index = pTable->FindSame(*pColour);
    if (index < 0)
        index = pTable->Find(*pColour);
    m_grid.SetCurSel(index >= 0 ? index + 1 : -1);
}

// Target 2 is the line and target 1 the fill; another value clears the selection. In a text
// context the fill comes from the text defaults, while the line is taken from the selection's
// defaults in both cases.
void FillPane::SelectForTarget(int target)
{
    if (m_pDoc == nullptr)
        return;
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    const bool text = IsViewTextContext();
    if (target == 2)
        SelectFill(&defaults.GetLineFill(CObjectDefaults::KindSelection));
    else if (target == 1)
        SelectFill(&defaults.GetFill(text ? CObjectDefaults::KindText : CObjectDefaults::KindSelection));
    else
        SelectFill(nullptr);
}

// A hint of 0 stands for a full refresh and passes through each step except the palette rescan.
// The steps run in order, so the grid is refilled before the swatch of the current target is
// selected in it.
void FillPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    const auto bits = static_cast<unsigned>(hint);
    if ((bits == 0 || (bits & kSwatchRefreshHints) != 0) && m_pDoc != nullptr) {
        if (m_pView == nullptr)
            return;
        const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
        const bool text = IsViewTextContext();
        m_display.SetFill(0, &defaults.GetFill(text ? CObjectDefaults::KindText : CObjectDefaults::KindSelection));
        m_display.SetFill(1, &defaults.GetLineFill(CObjectDefaults::KindSelection));
        SelectForTarget(m_pView->GetColourTarget());
    }
    if (bits == DocHint::PaletteChanged) {
        CAppPalettes& palettes = GetAppPalettes();
        // The name is fetched before the rescan, since afterwards the old index may point to
        // another file. The index is then found again by that name.
        const CString shown = palettes.GetFileName(m_paletteIndex);
        palettes.RescanPaletteFiles();
        if (m_paletteIndex >= 0)
            m_paletteIndex = palettes.FindPaletteFile(shown);
    }
    if (bits == 0 || (bits & (DocHint::ColoursChanged | kSwatchViewActivated)) != 0) {
        FillGrid();
        // While application palettes are shown, the current one is written to its file whenever
        // this step runs.
        if (m_category == CategoryPalettes && m_paletteIndex != -1)
            GetAppPalettes().GetCurrentPalette()->SaveToFile();
        if (m_pView != nullptr)
            SelectForTarget(m_pView->GetColourTarget());
    }
    if ((bits == 0 || (bits & DocHint::ColourTarget) != 0) && m_pView != nullptr) {
        // The display counts from 0 and the target from 1: fill is 0 against 1, line is 1 against
        // 2. OnNotify makes the opposite conversion.
        m_display.SetSelection(m_pView->GetColourTarget() == 1 ? 0 : 1);
        SelectForTarget(m_pView->GetColourTarget());
    }
}

// A run of colours applied elsewhere keeps replacing one working entry of
// the document palette, the one this pane appended, until something sets
// keep (the Colour pane at the end of a change, a new view, the pane's own
// palette edits): the next colour is then appended beside it. A colour the
// palette already holds only selects its swatch; an entry added any other
// way is never replaced.
void FillPane::AutoAddColour(const QuarnGDI::CFill* pFill, bool keep)
{
    // Recorded before the tests below, so a call without a solid colour can still end the current
    // run.
    if (keep)
        m_keepAutoAdded = true;
    const QuarnGDI::CColour* pColour = SolidColour(pFill);
    if (pColour == nullptr || m_pDoc == nullptr)
        return;
    CColourTableVn& table = m_pDoc->GetColourTable();
    const bool shown = m_category == CategoryDocument;
    // A colour found in the table ends the call early; the working entry and the keep flag stay as
    // they are.
    if (const int found = table.Find(*pColour); found >= 0) {
        if (shown)
            m_grid.SetCurSel(found + 1);
        return;
    }
    // When A, B and C are applied in one run, B replaces A and C replaces B, so the palette grows
    // by one entry. If keep is set after B, then B stays and C is added beside it.
    if (!m_keepAutoAdded && m_pAutoAdded != nullptr) {
        // The remembered pointer may be out of date, so it is compared by address and not
        // followed; the object read is the one the table holds now. The comparison with the copy
        // spares an entry whose colour has been edited since it was added.
        for (int i = 0; i < table.GetCount(); ++i)
            if (table.GetAt(i) == m_pAutoAdded && m_pAutoAddedCopy && *table.GetAt(i) == *m_pAutoAddedCopy) {
                table.RemoveAt(i);
                break;
            }
    }
    table.Add(*pColour);
    // The pointer is fetched back from the table's last place because the table's own object is
    // what the next call must recognise. The copy records its colour at this moment.
    m_pAutoAdded = table.GetAt(table.GetCount() - 1);
    m_pAutoAddedCopy.reset(m_pAutoAdded->Clone());
    if (shown) {
        FillGrid();
        // The new entry is the last in the table, so its swatch is the last cell.
        m_grid.SetCurSel(m_grid.GetCount() - 1);
    }
    // The entry just added becomes the working one, replaceable until keep is set again.
    m_keepAutoAdded = false;
}

// Hands the keyboard back to the drawing after the pane was used; a view without a window is left
// alone.
void FillPane::FocusView()
{
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetFocus();
}

// Loads the picture of a bitmap swatch from its source instead of using the cell's fill. The item
// is a cell number, so 1 means picture 0, and cell 0 must not be passed. The caller owns the
// result, which is null when the picture cannot be loaded; report decides whether the user is
// told.
QuarnGDI::CFill* FillPane::LoadPictureFill(int item, bool report)
{
    CBitmapCategoryTable& bitmaps = CBitmapCategoryTable::Instance();
    CFillSharedBitmap* pFill = bitmaps.CreateFillFromSource(m_bitmapCategory, item - 1);
    if (pFill == nullptr && report)
        ReportUnloadablePicture(bitmaps.GetSourcePath(m_bitmapCategory, item - 1));
    return pFill;
}

// Applies the selected swatch to the view's current target. A solid colour goes out as a colour
// record, a bitmap is loaded from its source first, and what remains, gradients and the none cell,
// is sent as the cell's own fill.
void FillPane::ApplySwatch()
{
    if (m_pView == nullptr)
        return;
    const int item = m_grid.GetCurSel();
    const QuarnUiGdi::CGridCell* pCell = m_grid.GetCell(item);
    if (pCell == nullptr || pCell->GetFill() == nullptr)
        return;
    const DWORD target = static_cast<DWORD>(m_pView->GetColourTarget());
    if (const QuarnGDI::CColour* pColour = SolidColour(pCell->GetFill())) {
        ColourApplyRecord record;
        record.target = target;
        record.colour = pColour;
        // The record is a local and points into the grid cell, so the receiver may use it only
        // during this call.
        NotifyMainWnd(StudioNotifyId, StudioApplyColour, StudioWord(&record));
    } else if (m_category == CategoryBitmap && item != 0) {
        // The picture is freed at the end of this block. If it could not be loaded, the user has
        // been told and nothing is applied, but the view still gets the focus.
        std::unique_ptr<QuarnGDI::CFill> picture(LoadPictureFill(item, true));
        if (picture) {
            FillApplyRecord record;
            record.target = target;
            record.fill = picture.get();
            NotifyMainWnd(StudioNotifyId, StudioApplyFillTo, StudioWord(&record));
        }
    } else {
        FillApplyRecord record;
        record.target = target;
        record.fill = pCell->GetFill();
        NotifyMainWnd(StudioNotifyId, StudioApplyFillTo, StudioWord(&record));
    }
    FocusView();
}

LRESULT FillPane::DragSwatch()
{
    const QuarnUiGdi::CGridCell* pCell = m_grid.GetCell(m_grid.GetCurSel());
    // A missing cell counts as not a colour and gets the fill cursor. The returned value travels
    // back to the grid through pResult in OnNotify.
    const bool colour = pCell != nullptr && SolidColour(pCell->GetFill()) != nullptr;
    return NotifyMainWnd(StudioNotifyId, colour ? StudioColourDragCursor : StudioFillDragCursor, 0);
}

void FillPane::DropSwatch()
{
    const int item = m_grid.GetCurSel();
    const QuarnUiGdi::CGridCell* pCell = m_grid.GetCell(item);
    if (pCell == nullptr || pCell->GetFill() == nullptr || m_pView == nullptr)
        return;
    if (const QuarnGDI::CColour* pColour = SolidColour(pCell->GetFill())) {
        ColourApplyRecord record;
        record.target = static_cast<DWORD>(m_pView->GetColourTarget());
        record.colour = pColour;
        NotifyMainWnd(StudioNotifyId, StudioColourDrop, StudioWord(&record));
    } else if (m_category == CategoryBitmap && item != 0) {
        std::unique_ptr<QuarnGDI::CFill> picture(LoadPictureFill(item, false));
        // Unlike a click, a drop of a picture that cannot be loaded ends without a message.
        if (!picture) {
            FocusView();
            return;
        }
        // A dropped fill is sent bare, without a target, whereas a dropped colour carries the
        // view's target in its record.
        NotifyMainWnd(StudioNotifyId, StudioFillDrop, StudioWord(picture.get()));
    } else {
        NotifyMainWnd(StudioNotifyId, StudioFillDrop, StudioWord(pCell->GetFill()));
    }
    FocusView();
}

// Handles the pane's buttons, its menus and the commands of the options menu. Fixed ids come
// first, then the file and option handlers, then the two id ranges and the gradient commands; what
// is left goes to the base class.
BOOL FillPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IdDocument: PressCategory(CategoryDocument); return TRUE;
    case IdPalettes:
    case IdGradient:
    case IdBitmap: {
        const Category category = id == IdPalettes ? CategoryPalettes : id == IdGradient ? CategoryGradient : CategoryBitmap;
        PressCategory(category);
        // A click on the button's menu part offers its menu too.
        QuarnUiGdi::FlexiDlgButton& button = GetCategoryButton(category);
        // The window handle and the click code together show that the button itself sent the
        // command; a command from a menu has no window in lParam.
        if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == button.GetSafeHwnd() &&
            button.WasMenuPartPressed())
            ShowCategoryMenu(category);
        return TRUE;
    }
    case IdSmallSwatch:
    case IdLargeSwatch:
    case IdListView: SetViewMode(id); return TRUE;
    default: break;
    }
    if (OnFileCommand(id) || OnOptionsCommand(id))
        return TRUE;
    if (id >= IdPaletteFirst && id < IdPaletteFirst + MaxListed) {
        // The offset in the range is the palette's index: IdPaletteFirst + 3 opens palette 3.
        ShowPalette(static_cast<int>(id - IdPaletteFirst));
        return TRUE;
    }
    if (id >= IdBitmapCategoryFirst && id < IdBitmapCategoryFirst + MaxListed) {
        ShowBitmapCategory(static_cast<int>(id - IdBitmapCategoryFirst));
        return TRUE;
    }
    for (const GradientKind& kind : kGradientKinds)
        if (kind.command == id) {
            ShowGradientKind(id);
            return TRUE;
        }
    return VNDockPane::OnCommand(wParam, lParam);
}

BOOL FillPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IdGrid) {
        switch (pHeader->code) {
        case QuarnUiGdi::CGridCtrl::Clicked: ApplySwatch(); break;
        case QuarnUiGdi::CGridCtrl::Dragging: *pResult = DragSwatch(); break;
        case QuarnUiGdi::CGridCtrl::Dropped: DropSwatch(); break;
        case QuarnUiGdi::CGridCtrl::RightClicked: {
            // The larger record is read only for this code, where the grid supplies the item and
            // the point for the menu.
            const auto* pRecord = reinterpret_cast<const QuarnUiGdi::NMGRID*>(lParam);
            TrackOptionsMenu(this, BuildOptionsMenu(pRecord->item), pRecord->point);
            break;
        }
        default: break;
        }
        return TRUE;
    }
    if (pHeader != nullptr && pHeader->idFrom == IdDisplay) {
        // Display selection 1 is the line, target 2; otherwise the fill, target 1, becomes
        // current. The message counts as handled even without a view.
        if (pHeader->code == QuarnUiGdi::ColourDisplayCtrl::SelectionChanged && m_pView != nullptr)
            m_pView->SetColourTarget(m_display.GetSelection() == 1 ? 2 : 1);
        return TRUE;
    }
    return VNDockPane::OnNotify(wParam, lParam, pResult);
}

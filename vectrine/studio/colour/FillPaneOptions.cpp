// The Swatches pane's options menu (a right click on a swatch) and its
// commands: the colours of the document palette and of the palette shown,
// the entries of the gradient galleries and the pictures of the user's
// bitmap categories.
#include "studio/colour/FillPane.h"

#include "commands/colour/PaletteEdits.h"
#include "dialogs/fills/GradientFillDlg.h"
#include "dialogs/fills/PlasmaFillDlg.h"
#include "dialogs/fills/ThreeAndFourColourFillDlg.h"
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/colour/AppPalettes.h"
#include "model/colour/LinkedColour.h"
#include "model/document/VectrineDoc.h"
#include "model/tables/gallery/FillTable.h"
#include "studio/colour/SwatchPaneParts.h"
#include "studio/colour/VnColourDlg.h"
#include "studio/frame/StudioConfirm.h"
#include "studio/panes/PortfolioCategoryDlg.h"

#include "Vectrine/FillsRes.h"
#include "Vectrine/StudioCollectionsRes.h"

#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <QuarnUiGdi/GridCell.h>

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>

#include <memory>

namespace {

// Named because both the table below and the options menu, which greys Add for this kind, depend
// on it.
constexpr UINT kMeshKind = 1889;

// Gives the different fill classes creators of one signature, so that the table can hold plain
// function pointers. The caller owns the new fill.
template <class T>
QuarnGDI::CFill* MakeFill()
{
    return new T();
}

// Each gradient kind's name and the fill a new entry of it starts from.
struct NewEntryKind {
    // The value compared with the pane's m_gradientKind.
    UINT command;
    // String resource of the base name, to which UniqueEntryName appends a number.
    UINT name;
    QuarnGDI::CFill* (*make)();
};
// Rows are found by command, so their order is free. A gradient kind without a row gets no entry
// name, and EditGalleryEntry returns without doing anything for it.
const NewEntryKind kNewEntryKinds[] = {
    { 1883, IDS_GALLERY_BASE_LINEAR, &MakeFill<QuarnGDI::CFillLinear> },
    { 1884, IDS_GALLERY_BASE_RADIAL, &MakeFill<QuarnGDI::CFillRadial> },
    { 1750, IDS_GALLERY_BASE_ELLIPSE, &MakeFill<QuarnGDI::CFillEllipse> },
    { 1751, IDS_GALLERY_BASE_CONICAL, &MakeFill<QuarnGDI::CFillConical> },
    { 1885, IDS_GALLERY_BASE_PLASMA, &MakeFill<QuarnGDI::CFillFractal> },
    { 1886, IDS_GALLERY_BASE_SQUARE, &MakeFill<QuarnGDI::CFillSquare> },
    { 1887, IDS_GALLERY_BASE_FOUR, &MakeFill<QuarnGDI::CFillFourColour> },
    { 1888, IDS_GALLERY_BASE_THREE, &MakeFill<QuarnGDI::CFillThreeColour> },
    { kMeshKind, IDS_GALLERY_BASE_MESH, &MakeFill<QuarnGDI::CFillDiscreteMesh> },
};

// Null for a command that has no row; callers must test for it.
const NewEntryKind* KindOf(UINT command)
{
    for (const NewEntryKind& kind : kNewEntryKinds)
        if (kind.command == command)
            return &kind;
    return nullptr;
}

// The gradient editors show the entry's name for editing; the others keep it.
void OfferName(CGradientDlgBase& dialog, const CString& name) { dialog.SetName(name); }
void TakeName(const CGradientDlgBase& dialog, CString& name) { name = dialog.GetName(); }
// Overload resolution takes this pair for dialogs not derived from CGradientDlgBase; the name then
// comes out of RunEditor as it went in.
void OfferName(CDialog&, const CString&) {}
void TakeName(const CDialog&, CString&) {}

// The edited fill (and its name), or null when the editor was cancelled.
template <class Dialog, class Fill>
QuarnGDI::CFill* RunEditor(const Fill& fill, CVectrineDoc* pDoc, CWnd* pParent, CString& name)
{
    Dialog dialog(fill, pDoc, pParent);
    OfferName(dialog, name);
    if (dialog.DoModal() != IDOK)
        return nullptr;
    // Reached only after OK, so a cancelled editor leaves the caller's name untouched.
    TakeName(dialog, name);
    return dialog.GetResultFill();
}

} // namespace

CString FillPane::UniqueEntryName() const
{
    const NewEntryKind* pKind = KindOf(m_gradientKind);
    if (pKind == nullptr || m_pGallery == nullptr)
        return CString();
    const CString base = QCResString(pKind->name);
    // The grid's count includes the none swatch: with five entries it is 6, so the first name
    // tried ends in 6, then 7 and so on until the gallery has no such title.
    for (int n = m_grid.GetCount();; ++n) {
        CString name;
        name.Format(L"%s %d", static_cast<LPCWSTR>(base), n);
        if (m_pGallery->FindByTitle(name) < 0)
            return name;
    }
}

// Null is taken by the commands below to mean that no colour table is shown, and they then go by
// m_category.
const CColourTableVn* FillPane::ContextTable() const { return ShownTable(); }

// Besides building the menu, this records the swatch that the later commands act on, so it has to
// run before OnOptionsCommand.
HMENU FillPane::BuildOptionsMenu(int item)
{
    // Grid items count the none swatch, table and gallery indexes do not: item 4 becomes index 3,
    // and item 0 becomes -1, meaning no entry.
    m_contextIndex = item - 1 < 0 ? -1 : item - 1;
    CMenu menu;
    if (!menu.Attach(QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineSwatchOptions")))
        return nullptr;
    const bool colours = m_category == CategoryPalettes || m_category == CategoryDocument;
    if (!colours) {
        menu.DeleteMenu(ID_SWATCH_PALETTE_MANAGER, MF_BYCOMMAND);
        // The count is read after the manager command has gone, so this removes the item that is
        // last by then.
        menu.DeleteMenu(menu.GetMenuItemCount() - 1, MF_BYPOSITION);
    }
    const bool presetBitmaps =
        m_category == CategoryBitmap && !CBitmapCategoryTable::Instance().IsUserCategory(m_bitmapCategory);
    const auto enable = [&menu](UINT id, bool on) { menu.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    // Preset bitmap categories and the mesh gallery take no new entries; the user's categories,
    // the other gradients and the colour tables do.
    enable(ID_SWATCH_ADD, !presetBitmaps && !(m_category == CategoryGradient && m_gradientKind == kMeshKind));
    enable(ID_SWATCH_ADD_LINKED, colours);
    // Pictures cannot be edited, and the none swatch, index -1, has nothing to edit.
    enable(ID_SWATCH_EDIT, m_category != CategoryBitmap && m_contextIndex >= 0);
    enable(ID_SWATCH_DELETE, m_contextIndex > -1 && !presetBitmaps);
    // Without Detach the CMenu destructor would destroy the menu that the caller is about to use.
    return menu.Detach();
}

// Returns true for its own ids even when nothing was done, so that they are not handled again.
// Commands that leave the switch by break end in NotifyColours; the others return directly.
bool FillPane::OnOptionsCommand(UINT id)
{
    if (id != ID_SWATCH_EDIT && id != ID_SWATCH_ADD && id != ID_SWATCH_ADD_LINKED && id != ID_SWATCH_DELETE &&
        id != ID_SWATCH_PALETTE_MANAGER)
        return false;
    if (m_pDoc == nullptr)
        return true;
    // The lookup returns a const table, but the edit commands below change it.
    auto* pTable = const_cast<CColourTableVn*>(ContextTable());
    switch (id) {
    case ID_SWATCH_EDIT:
        if (pTable != nullptr)
            EditColourTableEntry(*m_pDoc, *pTable, m_contextIndex);
        else if (m_category == CategoryGradient)
            EditGalleryEntry(false);
        break;
    case ID_SWATCH_ADD:
        if (pTable != nullptr) {
            const QuarnGDI::CColour* pEntry = m_contextIndex >= 0 ? pTable->GetAt(m_contextIndex) : nullptr;
            // A linked colour is replaced by its base, so that Add starts from a colour of its own
            // and not from another link.
            if (const auto* pLinked = dynamic_cast<const CLinkedColour*>(pEntry))
                pEntry = pLinked->GetBase();
            AddColourToTable(GetAppPalettes(), *m_pDoc, *pTable, pEntry, true, true);
        } else if (m_category == CategoryGradient) {
            EditGalleryEntry(true);
        } else if (m_category == CategoryBitmap) {
            AddBitmapsToCategory(this, m_bitmapCategory);
        }
        AutoAddColour(nullptr, true);
        m_keepAutoAdded = true;
        break;
    case ID_SWATCH_ADD_LINKED: {
        if (pTable == nullptr)
            break;
        const QuarnGDI::CColour* pEntry = m_contextIndex >= 0 ? pTable->GetAt(m_contextIndex) : nullptr;
        const QuarnGDI::CRGBColour red(RGB(255, 0, 0));
        const auto* pLinked = dynamic_cast<const CLinkedColour*>(pEntry);
        const CLinkedColour linked(pLinked != nullptr ? pLinked->GetBase() : &red);
        AddColourToTable(GetAppPalettes(), *m_pDoc, *pTable, &linked, true, true);
        m_keepAutoAdded = true;
        break;
    }
    case ID_SWATCH_DELETE: {
        // Adding 1 puts the none swatch back into the count: index 3 is grid cell 4. The cell's
        // tooltip names the entry in the prompt.
        QuarnUiGdi::CGridCell* pCell = m_grid.GetCell(m_contextIndex + 1);
        if (pCell == nullptr)
            return true;
        CString prompt;
        prompt.Format(QCResString(IDS_DELETE_FILL), static_cast<LPCWSTR>(pCell->GetToolTip()));
        if (pTable != nullptr) {
            // The colour tables ask their own question.
            DeleteColourTableEntry(*m_pDoc, *pTable, m_contextIndex);
        } else if (m_category == CategoryGradient && m_pGallery != nullptr && m_contextIndex < m_pGallery->GetCount()) {
            if (ConfirmStudioDelete(prompt))
                m_pGallery->Remove(m_contextIndex);
        } else if (m_category == CategoryBitmap) {
            if (ConfirmStudioDelete(prompt))
                CBitmapCategoryTable::Instance().RemoveThumbnail(m_bitmapCategory, m_contextIndex);
        }
        m_keepAutoAdded = true;
        break;
    }
    case ID_SWATCH_PALETTE_MANAGER: {
        const bool palettes = m_category == CategoryPalettes;
        std::unique_ptr<CVnColourDlg> dialog(palettes ? new CPaletteManagerDlg(m_pDoc, TRUE, AfxGetMainWnd())
                                                      : new CVnColourDlg(m_pDoc, nullptr, TRUE, AfxGetMainWnd(), 1));
        if (dialog->DoModal() == IDOK) {
            FillGrid();
            // Palette files are written back after OK, and only while a palette is selected; -1
            // means none is. In the document category no file is saved here.
            if (palettes && m_paletteIndex != -1)
                GetAppPalettes().GetCurrentPalette()->SaveToFile();
        }
        // No hint: the manager's changes are the pane's to show.
        return true;
    }
    default: break;
    }
    // The shared end of the commands that change a table, gallery or category, so that other panes
    // and views follow.
    NotifyColours();
    return true;
}

// Adds a new entry or edits the one at m_contextIndex. Both run the same editors; they differ in
// the starting fill, the name offered and the final gallery call.
void FillPane::EditGalleryEntry(bool add)
{
    const NewEntryKind* pKind = KindOf(m_gradientKind);
    if (m_pGallery == nullptr || pKind == nullptr || (!add && (m_contextIndex < 0 || m_contextIndex >= m_pGallery->GetCount())))
        return;
    // The gallery's own entry stays as it is until an editor says OK.
    const std::unique_ptr<QuarnGDI::CFill> fresh(add ? pKind->make() : nullptr);
    // A new fill belongs to the unique_ptr above and is freed on return; an existing one still
    // belongs to the gallery and is only read.
    const QuarnGDI::CFill* pFill = add ? fresh.get() : m_pGallery->GetAt(m_contextIndex);
    if (pFill == nullptr)
        return;
    CString name = add ? UniqueEntryName() : m_pGallery->GetEntryName(m_contextIndex);
    QuarnGDI::CFill* pResult = nullptr;
    // The order of these tests matters: three and four colour fills are CFillGradient too, so the
    // general gradient test has to come last or it would take them from their own editor.
    if (const auto* pPlasma = dynamic_cast<const QuarnGDI::CFillFractal*>(pFill)) {
        pResult = RunEditor<CPlasmaFillDlg>(*pPlasma, m_pDoc, this, name);
    } else if (dynamic_cast<const QuarnGDI::CFillThreeColour*>(pFill) != nullptr ||
               dynamic_cast<const QuarnGDI::CFillFourColour*>(pFill) != nullptr) {
        pResult = RunEditor<CThreeAndFourColourFillDlg>(static_cast<const QuarnGDI::CFillGradient&>(*pFill), m_pDoc, this, name);
    } else if (dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(pFill) != nullptr) {
        // A mesh gets only a name dialog here, and its colours stay as they are.
        PortfolioCategoryDlg dialog(name, CString(), true, false, QCResString(IDS_RENAME_MESH_FILL),
                                    QCResString(IDS_MESH_FILL_NAME), this);
        if (dialog.DoModal() == IDOK) {
            name = dialog.GetName();
            // The gallery is handed a copy, because the fill itself still belongs to the gallery
            // or to the unique_ptr.
            pResult = pFill->Clone();
        }
    } else if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(pFill)) {
        pResult = RunEditor<CGradientFillDlg>(*pGradient, m_pDoc, this, name);
    }
    // Null after a cancel, and also for a fill that none of the tests recognised; the gallery is
    // then left alone.
    if (pResult == nullptr)
        return;
    if (add)
        m_pGallery->Add(pResult, name);
    else
        m_pGallery->Replace(m_contextIndex, pResult, name);
}

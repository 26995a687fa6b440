/*
 * Fills two galleries with line samples and keeps them in step with the tables behind them. The
 * common base builds the menu, remembers the pressed cell and sends category requests to the
 * parent; the derived classes decide which items are enabled and carry them out. Cells own copies
 * of what they draw, so a change has to reach both cell and table: adding stores two objects,
 * editing writes a copy back, deleting changes the table and refills. The chain swatch holds one
 * table at a time, which SetCategory must have loaded before chains can be added.
 */
#include "studio/lines/LineSwatch.h"

#include "Vectrine/BrushesRes.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"
#include "studio/frame/StudioConfirm.h"
#include "studio/lines/DisplayListPropSheet.h"

#include <Common/ResString.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnUiGdi/LineStylePreview.h>

#include <memory>

// --- cells ----------------------------------------------------------------------------------------

CPlainLineSwatchCell::CPlainLineSwatchCell(const QuarnGDI::CLineStyle& style) : m_style(style.Clone()) {}

CPlainLineSwatchCell::~CPlainLineSwatchCell() = default;

void CPlainLineSwatchCell::Paint(CDC& dc, const CRect& rect)
{
    QuarnUiGdi::PaintLineStyle(dc.GetSafeHdc(), rect, *m_style);
}

CChainLineSwatchCell::CChainLineSwatchCell(QUISwatchWnd* pSwatch, const CDisplayList& list)
    : CIdleDrawingSwatchCell(pSwatch), m_list(new CDisplayList(list))
{
}

// Defined here because the header only declares CDisplayList, and unique_ptr needs the complete
// type to delete it.
CChainLineSwatchCell::~CChainLineSwatchCell() = default;

bool CChainLineSwatchCell::DrawPicture(CDC& dc, const CRect& rect)
{
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_WINDOW));
    // Built anew from the list for each drawing, so a list changed by EditChain or AddElement is
    // picked up the next time the picture is drawn.
    const QuarnGDI::CLineStyleChain style(*m_list);
    QuarnUiGdi::PaintLineStyle(dc.GetSafeHdc(), rect, style);
    return true;
}

// --- both swatches --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLineSwatch, CStudioSwatch)
    ON_WM_CONTEXTMENU()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CLineSwatch::Create(CWnd* pParent, UINT id, DWORD studioStyle)
{
    tagCreateAppearance appearance;
    appearance.spacingX = 3;
    appearance.spacingY = 5;
    appearance.cellWidth = 150;
    appearance.cellHeight = 20;
    appearance.style = 0;
    appearance.columns = 1;
    appearance.border = 3;
    appearance.selectable = 1;
    appearance.draggable = 1;
    appearance.tips = 0;
    // Created one pixel wide and high; the owner has to give the swatch its real size afterwards.
    return CStudioSwatch::Create(pParent, CRect(0, 0, 1, 1), appearance, id, studioStyle | StudioSwatchFitCellWidth);
}

void CLineSwatch::NotifyParent(UINT code)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    StudioNotifyRecord record {};
    record.header = { GetSafeHwnd(), StudioNotifyId, code };
    // SendMessage returns only when the parent has handled the request, so the record may live on
    // the stack.
    pParent->SendMessage(WM_NOTIFY, StudioNotifyId, reinterpret_cast<LPARAM>(&record));
}

void CLineSwatch::OnLButtonDown(UINT flags, CPoint point)
{
    // Noted before the base class handles the press, so that GetDragCell already answers this cell
    // if a drag starts inside that call. It keeps its value until the next press.
    m_dragCell = CellAt(point);
    CStudioSwatch::OnLButtonDown(flags, point);
}

// Asks the derived class about each item and greys the refused ones instead of leaving them out.
// The plain swatch therefore shows the delete-category item greyed.
HMENU CLineSwatch::BuildMenu(int cell) const
{
    CMenu menu;
    menu.CreatePopupMenu();
    auto add = [&](UINT item, UINT text) {
        menu.AppendMenu(MF_STRING | (MenuItemEnabled(item, cell) ? MF_ENABLED : MF_GRAYED), item, QCResString(text));
    };
    add(MenuAddCategory, IDS_LINE_ADD_CATEGORY);
    add(MenuDeleteCategory, IDS_LINE_DELETE_CATEGORY);
    menu.AppendMenu(MF_SEPARATOR);
    if (IsChainSwatch()) {
        add(MenuAddElement, IDS_LINE_ADD_ELEMENT);
        menu.AppendMenu(MF_SEPARATOR);
        add(MenuEditChain, IDS_LINE_EDIT_CHAIN);
        add(MenuDeleteChain, IDS_LINE_DELETE_CHAIN);
    } else {
        add(MenuDeleteLine, IDS_LINE_DELETE_LINE);
    }
    // Without Detach the CMenu destructor would destroy the menu before the caller gets it.
    return menu.Detach();
}

void CLineSwatch::OnContextMenu(CWnd*, CPoint point)
{
    CPoint client(point);
    ScreenToClient(&client);
    const int cell = CellAt(client);
    CMenu menu;
    if (!menu.Attach(BuildMenu(cell)))
        return;
    // TPM_RETURNCMD makes the call answer the chosen item, or 0 when the menu is dismissed. The
    // command then works on the cell found when the menu opened.
    const UINT item = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this);
    if (item != 0)
        OnMenuCommand(item, cell);
}

// --- plain line styles ----------------------------------------------------------------------------

BOOL CPlainLineSwatch::CreateAndFill(CWnd* pParent, UINT id)
{
    if (!Create(pParent, id, StudioSwatchOwnBorders | StudioSwatchThickSelection))
        return FALSE;
    Fill();
    return TRUE;
}

void CPlainLineSwatch::Fill()
{
    DeleteAll();
    CAppLineStyleTable& table = CAppLineStyleTable::Instance();
    for (int i = 0; i < table.GetCount(); ++i)
        if (const QuarnGDI::CLineStyle* pStyle = table.GetAt(i))
            AddCell(new CPlainLineSwatchCell(*pStyle));
}

const QuarnGDI::CLineStyle* CPlainLineSwatch::GetCellStyle(int index) const
{
    const auto* pCell = dynamic_cast<const CPlainLineSwatchCell*>(CellFromIndex(index));
    return pCell != nullptr ? &pCell->GetStyle() : nullptr;
}

// Selects the first cell that agrees in the parts named by kCompareMask; differences outside the
// mask do not count. With no match it passes -1, the number for no cell.
void CPlainLineSwatch::SelectStyle(const QuarnGDI::CLineStyle& style)
{
    for (int i = 0; i < GetCount(); ++i)
        if (const QuarnGDI::CLineStyle* pStyle = GetCellStyle(i); pStyle != nullptr && style.IsEqualMasked(*pStyle, kCompareMask)) {
            SelectCell(i, true);
            return;
        }
    SelectCell(-1, true);
}

const QuarnGDI::CLineStyle* CPlainLineSwatch::GetSelectionPlainStyle(CSelection* pSelection)
{
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return nullptr;
    const CFilledDo* pFilled = FindFirstFilledDo(*pSelection);
    const QuarnGDI::CLineStyle* pStyle = pFilled != nullptr ? pFilled->GetLineStyle() : nullptr;
    if (pStyle == nullptr || dynamic_cast<const QuarnGDI::CLineStyleChain*>(pStyle) != nullptr)
        return nullptr;
    return pStyle;
}

bool CPlainLineSwatch::CanAddFromSelection(CSelection* pSelection) const
{
    return GetSelectionPlainStyle(pSelection) != nullptr;
}

void CPlainLineSwatch::AddFromSelection(CSelection* pSelection)
{
    const QuarnGDI::CLineStyle* pStyle = GetSelectionPlainStyle(pSelection);
    if (pStyle == nullptr)
        return;
    CAppLineStyleTable& table = CAppLineStyleTable::Instance();
    // The same mask as in SelectStyle, so a style that differs from an entry only outside the mask
    // is refused as already there.
    if (table.FindMatching(pStyle, kCompareMask) >= 0) {
        AfxMessageBox(QCResString(IDS_LINE_ALREADY_IN_GALLERY), MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<QuarnGDI::CLineStyle> clone(pStyle->Clone());
    // The gallery shows the style at the width a sample is drawn with.
    clone->SetWidth(1000);
    // Taken before release, since clone is null afterwards. The table gets the object and the cell
    // makes its own clone; both must gain the style together, because the delete command uses the
    // cell number as the table index.
    const QuarnGDI::CLineStyle& kept = *clone;
    table.Add(clone.release());
    AddCell(new CPlainLineSwatchCell(kept));
    SelectStyle(kept);
}

bool CPlainLineSwatch::MenuItemEnabled(UINT item, int cell) const
{
    switch (item) {
    case MenuAddCategory: return true;
    case MenuDeleteLine: return GetCellStyle(cell) != nullptr;
    default: return false;
    }
}

void CPlainLineSwatch::OnMenuCommand(UINT item, int cell)
{
    if (item == MenuAddCategory) {
        NotifyParent(StudioAddCategory);
        return;
    }
    if (item != MenuDeleteLine || GetCellStyle(cell) == nullptr)
        return;
    if (!ConfirmStudioDelete(QCResString(IDS_LINE_DELETE_LINE_ASK)))
        return;
    CAppLineStyleTable::Instance().RemoveAt(cell);
    Fill();
}

// --- chains ---------------------------------------------------------------------------------------

CChainLineSwatch::CChainLineSwatch() = default;

// Apart from SetCategory, this is the only place where the swatch calls Save, so changes to the
// last category shown depend on it.
CChainLineSwatch::~CChainLineSwatch()
{
    if (m_pTable)
        m_pTable->Save();
}

// The table is tested along with the name, since none is left after DeleteCategory. The old table
// is saved before it is dropped, and the cells are cleared before Fill, which only appends.
void CChainLineSwatch::SetCategory(const CString& name)
{
    if (m_pTable && name == m_category)
        return;
    if (m_pTable) {
        m_pTable->Save();
        m_pTable.reset();
    }
    DeleteAll();
    m_category = name;
    m_pTable = std::make_unique<CDisplayListTable>(name);
    m_pTable->Load();
    Fill();
}

// Callers clear the cells first, as SetCategory and DeleteChain do. The cell without a line is
// added even when there is no table, and it shifts the chains by one: table entry 2 is shown in
// cell 3.
void CChainLineSwatch::Fill()
{
    AddCell(new CPlainLineSwatchCell(QuarnGDI::CLineStyleNone()));
    if (!m_pTable)
        return;
    for (int i = 0; i < m_pTable->GetCount(); ++i)
        if (const auto* pList = dynamic_cast<const CDisplayList*>(m_pTable->GetAt(i)))
            AddChainCell(*pList);
        else if (const QuarnGDI::CChain* pChain = m_pTable->GetAt(i))
            AddChainCell(CDisplayList(*pChain));
}

CDisplayList* CChainLineSwatch::GetCellDisplayList(int index) const
{
    // The first cell is a plain one, so the cast gives null for it. That keeps the edit, delete
    // and add-element commands off it, and their cell - 1 from becoming -1.
    const auto* pCell = dynamic_cast<const CChainLineSwatchCell*>(CellFromIndex(index));
    return pCell != nullptr ? &pCell->GetDisplayList() : nullptr;
}

void CChainLineSwatch::AddChainCell(const CDisplayList& list)
{
    AddCell(new CChainLineSwatchCell(this, list));
}

void CChainLineSwatch::AddDisplayList(const QuarnGDI::CChain& chain)
{
    if (!m_pTable)
        return;
    auto copy = std::make_unique<CDisplayList>(chain);
    // The cell copies the list while copy still holds it; after release the pointer is null.
    AddChainCell(*copy);
    m_pTable->Add(copy.release());
}

bool CChainLineSwatch::DeleteCategory()
{
    // The file goes first, so that a failure leaves table, name and cells as they were. The table
    // is then dropped without Save, which could write the deleted category again.
    if (!m_pTable || !m_pTable->DeleteFile())
        return false;
    m_pTable.reset();
    m_category.Empty();
    DeleteAll();
    return true;
}

void CChainLineSwatch::DeleteChain(int cell)
{
    if (!m_pTable || GetCellDisplayList(cell) == nullptr)
        return;
    m_pTable->RemoveAt(cell - 1);
    DeleteAll();
    Fill();
}

void CChainLineSwatch::EditChain(int cell)
{
    CDisplayList* pList = GetCellDisplayList(cell);
    if (pList == nullptr || !m_pTable)
        return;
    CDisplayListPropSheet sheet(*pList, IDS_LINE_EDIT_CHAIN_CAPTION, nullptr, 0);
    sheet.DoModal();
    // The table gets a separate copy, because the cell goes on owning its list and the two must
    // not delete the same object.
    m_pTable->SetAt(cell - 1, new CDisplayList(*pList));
    Invalidate();
}

void CChainLineSwatch::AddElement(int cell)
{
    CDisplayList* pList = GetCellDisplayList(cell);
    CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc();
    if (pList == nullptr || pDoc == nullptr || pDoc->GetSelection().GetCount() == 0)
        return;
    CSelection& selection = pDoc->GetSelection();
    // Clones go into the list, not the document's own objects. The loop ends at the first one
    // refused; those added before it stay and are stored in the table as well.
    for (int i = 0; i < selection.GetCount(); ++i) {
        Kernel::CPtr<CBaseDo> copy(selection.GetItem(i)->Clone());
        if (!pList->Add(copy.Get()))
            break;
    }
    // What is saved follows what is shown.
    if (m_pTable)
        m_pTable->SetAt(cell - 1, new CDisplayList(*pList));
    Invalidate();
}

const QuarnGDI::CLineStyleChain* CChainLineSwatch::GetSelectionChainStyle(CSelection* pSelection)
{
    if (pSelection == nullptr)
        return nullptr;
    const CFilledDo* pFilled = FindFirstFilledDo(*pSelection);
    return pFilled != nullptr ? dynamic_cast<const QuarnGDI::CLineStyleChain*>(pFilled->GetLineStyle()) : nullptr;
}

bool CChainLineSwatch::CanAddFromSelection(CSelection* pSelection) const
{
    if (pSelection == nullptr || !m_pTable)
        return false;
    // A chain style is enough whatever the objects are, since AddFromSelection then copies its
    // chain and leaves the objects alone.
    if (GetSelectionChainStyle(pSelection) != nullptr)
        return true;
    return pSelection->GetCount() > 0 && !pSelection->ContainsWebObjects(true, true) &&
           pSelection->CountOfClass(RUNTIME_CLASS(COleDo)) == 0;
}

void CChainLineSwatch::AddFromSelection(CSelection* pSelection)
{
    if (const QuarnGDI::CLineStyleChain* pChain = GetSelectionChainStyle(pSelection)) {
        if (pChain->GetChain() != nullptr)
            AddDisplayList(*pChain->GetChain());
        // Returns even when the style holds no chain, so the selected objects are not turned into
        // one in its place.
        return;
    }
    AddSelectionAsChain(pSelection);
}

void CChainLineSwatch::AddSelectionAsChain(CSelection* pSelection)
{
    // Tested again here because AddFromSelection calls this without asking CanAddFromSelection.
    if (pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->ContainsWebObjects(true, true) ||
        pSelection->CountOfClass(RUNTIME_CLASS(COleDo)) != 0)
        return;
    CDisplayList list;
    CBaseDoVector objects;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        objects.emplace_back(pSelection->GetItem(i));
    // On false the local list is dropped, and neither gallery nor table has changed.
    if (!list.AddAll(objects))
        return;
    list.SetSpacingFromVisibleBoxes();
    AddDisplayList(list);
}

bool CChainLineSwatch::MenuItemEnabled(UINT item, int cell) const
{
    switch (item) {
    case MenuAddCategory:
    case MenuDeleteCategory: return true;
    case MenuAddElement: {
        CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc();
        // The same conditions as at the start of AddElement, so the item is enabled only when
        // there is a chain and something to add to it.
        return GetCellDisplayList(cell) != nullptr && pDoc != nullptr && pDoc->GetSelection().GetCount() > 0;
    }
    case MenuEditChain:
    case MenuDeleteChain: return GetCellDisplayList(cell) != nullptr;
    default: return false;
    }
}

void CChainLineSwatch::OnMenuCommand(UINT item, int cell)
{
    switch (item) {
    case MenuAddCategory: NotifyParent(StudioAddCategory); break;
    case MenuDeleteCategory: NotifyParent(StudioDeleteCategory); break;
    case MenuAddElement: AddElement(cell); break;
    case MenuEditChain: EditChain(cell); break;
    case MenuDeleteChain: DeleteChain(cell); break;
    default: break;
    }
}

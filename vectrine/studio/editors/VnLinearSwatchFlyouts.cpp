/*
 * Fills a swatch grid with the linear entries of a gallery table and keeps a copy of the chosen
 * one for the owner to take or the user to edit. The shared base does the walking, copying and
 * holding, while the two derived classes supply the grid, the type test and the dialog. IsListed
 * guards both the listing and the editing, and the casts in Edit depend on it.
 */
#include "studio/editors/VnLinearSwatchFlyouts.h"

#include "dialogs/fills/GradientFillDlg.h"
#include "dialogs/fills/GradientTranspDlg.h"
#include "model/tables/gallery/FillTable.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnUiGdi/FillSwatch.h>
#include <QuarnUiGdi/GridCell.h>
#include <QuarnUiGdi/TransSwatch.h>

#include <memory>

CVnLinearSwatchFlyout::CVnLinearSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand, bool shadow)
    : CFillSwatchFlyoutBase(closeOnCommand, shadow), m_pTable(pTable), m_pDoc(pDoc)
{
}

// Holds a clone of the current cell's fill, so the held fill does not depend on the grid. Without
// a swatch, a cell or a fill, null is held and returned.
const QuarnGDI::CFill* CVnLinearSwatchFlyout::TakeSelectedFill()
{
    const QuarnUiGdi::CGridCtrl* pSwatch = GetSwatch();
    const QuarnUiGdi::CGridCell* pCell = pSwatch != nullptr ? pSwatch->GetCell(pSwatch->GetCurSel()) : nullptr;
    const QuarnGDI::CFill* pFill = pCell != nullptr ? pCell->GetFill() : nullptr;
    Hold(pFill != nullptr ? pFill->Clone() : nullptr);
    return GetHeldFill();
}

void CVnLinearSwatchFlyout::EditSelection()
{
    const QuarnGDI::CFill* pHeld = GetHeldFill();
    // Edit casts the held fill to the linear class without a check, so the type is tested here
    // first.
    if (pHeld == nullptr || !IsListed(*pHeld))
        return;
    if (QuarnGDI::CFill* pResult = Edit(*pHeld)) {
        // The result replaces the held fill before the owner is told, so the owner finds the
        // edited one. A cancelled dialog gives null, and then the held fill stays and no command
        // goes out.
        Hold(pResult);
        TellOwner();
    }
}

// Returns the index after the last cell added, counting listed entries alone: with first 1 and
// three linear entries among five, it returns 4.
int CVnLinearSwatchFlyout::AddTableCells(int first)
{
    if (m_pTable == nullptr || GetSwatch() == nullptr)
        return first;
    int added = 0;
    for (int i = 0; i < m_pTable->GetCount(); ++i) {
        const QuarnGDI::CFill* pEntry = m_pTable->GetAt(i);
        if (pEntry == nullptr || !IsListed(*pEntry))
            continue;
        // Works on a copy, so resetting the controls leaves the gallery's own entry as it was. The
        // copy is freed at the end of the pass, so AddCell must not keep a reference to it.
        const std::unique_ptr<QuarnGDI::CFill> copy(pEntry->Clone());
        if (m_resetControls) {
            // Corner to corner over the default control rectangle.
            const CRect rect = QuarnGDI::CFill::GetDefaultControlRect();
            copy->SetControls(Q2DDblPoint(rect.left, rect.top), Q2DDblPoint(rect.right, rect.bottom));
        }
        AddCell(*copy);
        ++added;
    }
    return first + added;
}

// The grid made here must be a CFillSwatch, because AddCell casts GetSwatch() to that class
// unchecked. The transparency flyout pairs its own two methods in the same way.
QuarnUiGdi::CGridCtrl* CVnLinearFillSwatchFlyout::CreateSwatchWnd() { return new QuarnUiGdi::CFillSwatch; }

bool CVnLinearFillSwatchFlyout::IsListed(const QuarnGDI::CFill& entry) const
{
    return dynamic_cast<const QuarnGDI::CFillLinear*>(&entry) != nullptr;
}

void CVnLinearFillSwatchFlyout::AddCell(const QuarnGDI::CFill& entry)
{
    static_cast<QuarnUiGdi::CFillSwatch*>(GetSwatch())->AddFill(entry);
}

QuarnGDI::CFill* CVnLinearFillSwatchFlyout::Edit(const QuarnGDI::CFill& held)
{
    CGradientFillDlg dialog(static_cast<const QuarnGDI::CFillLinear&>(held), GetDocument(), this);
    // The dialog is destroyed on return, before EditSelection passes the result to Hold, so the
    // result must not belong to the dialog.
    return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
}

QuarnUiGdi::CGridCtrl* CVnLinearTransSwatchFlyout::CreateSwatchWnd() { return new QuarnUiGdi::CTransSwatch; }

bool CVnLinearTransSwatchFlyout::IsListed(const QuarnGDI::CFill& entry) const
{
    return dynamic_cast<const QuarnGDI::CTransparencyLinear*>(&entry) != nullptr;
}

void CVnLinearTransSwatchFlyout::AddCell(const QuarnGDI::CFill& entry)
{
    static_cast<QuarnUiGdi::CTransSwatch*>(GetSwatch())->AddTransparency(entry);
}

QuarnGDI::CFill* CVnLinearTransSwatchFlyout::Edit(const QuarnGDI::CFill& held)
{
    CGradientTranspDlg dialog(static_cast<const QuarnGDI::CTransparencyLinear&>(held), GetDocument(), this);
    return dialog.DoModal() == IDOK ? dialog.GetResultFill() : nullptr;
}

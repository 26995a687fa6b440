#include "studio/editors/VnLinearSwatchFlyouts.h"

#include "dialogs/fills/GradientFillDlg.h"
#include "dialogs/fills/GradientTranspDlg.h"
#include "model/tables/gallery/FillTable.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnUiGdi/FillSwatch.h>
#include <QuarnUiGdi/TransSwatch.h>

#include <memory>

namespace {

// Corner to corner over the default control rectangle.
void ResetControls(QuarnGDI::CFill& fill)
{
    const CRect rect = QuarnGDI::CFill::GetDefaultControlRect();
    fill.SetControls(Q2DDblPoint(rect.left, rect.top), Q2DDblPoint(rect.right, rect.bottom));
}

// A copy of the swatch's selected cell's fill, or null.
QuarnGDI::CFill* SelectedCopy(const QuarnUiGdi::CGridCtrl* pSwatch)
{
    const QuarnUiGdi::CGridCell* pCell = pSwatch != nullptr ? pSwatch->GetCell(pSwatch->GetCurSel()) : nullptr;
    const QuarnGDI::CFill* pFill = pCell != nullptr ? pCell->GetFill() : nullptr;
    return pFill != nullptr ? pFill->Clone() : nullptr;
}

} // namespace

CVnLinearFillSwatchFlyout::CVnLinearFillSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand,
                                                     bool shadow)
    : CFillSwatchFlyoutBase(closeOnCommand, shadow), m_pTable(pTable), m_pDoc(pDoc)
{
}

QuarnUiGdi::CGridCtrl* CVnLinearFillSwatchFlyout::CreateSwatchWnd() { return new QuarnUiGdi::CFillSwatch; }

const QuarnGDI::CFill* CVnLinearFillSwatchFlyout::TakeSelectedFill()
{
    Hold(SelectedCopy(GetSwatch()));
    return GetHeldFill();
}

void CVnLinearFillSwatchFlyout::EditSelection()
{
    const auto* pLinear = dynamic_cast<const QuarnGDI::CFillLinear*>(GetHeldFill());
    if (pLinear == nullptr)
        return;
    CGradientFillDlg dialog(*pLinear, m_pDoc, this);
    if (dialog.DoModal() != IDOK)
        return;
    Hold(dialog.GetResultFill());
    TellOwner();
}

int CVnLinearFillSwatchFlyout::AddTableCells(int first)
{
    auto* pSwatch = static_cast<QuarnUiGdi::CFillSwatch*>(GetSwatch());
    if (m_pTable == nullptr || pSwatch == nullptr)
        return first;
    for (int i = 0; i < m_pTable->GetCount(); ++i) {
        const QuarnGDI::CFill* pEntry = m_pTable->GetAt(i);
        if (dynamic_cast<const QuarnGDI::CFillLinear*>(pEntry) == nullptr)
            continue;
        const std::unique_ptr<QuarnGDI::CFill> copy(pEntry->Clone());
        if (m_resetControls)
            ResetControls(*copy);
        pSwatch->AddFill(*copy);
    }
    return first + m_pTable->GetCount();
}

CVnLinearTransSwatchFlyout::CVnLinearTransSwatchFlyout(CFillTableBase* pTable, CVectrineDoc* pDoc, bool closeOnCommand,
                                                       bool shadow)
    : CFillSwatchFlyoutBase(closeOnCommand, shadow), m_pTable(pTable), m_pDoc(pDoc)
{
}

QuarnUiGdi::CGridCtrl* CVnLinearTransSwatchFlyout::CreateSwatchWnd() { return new QuarnUiGdi::CTransSwatch; }

const QuarnGDI::CFill* CVnLinearTransSwatchFlyout::TakeSelectedFill()
{
    Hold(SelectedCopy(GetSwatch()));
    return GetHeldFill();
}

void CVnLinearTransSwatchFlyout::EditSelection()
{
    const auto* pLinear = dynamic_cast<const QuarnGDI::CTransparencyLinear*>(GetHeldFill());
    if (pLinear == nullptr)
        return;
    CGradientTranspDlg dialog(*pLinear, m_pDoc, this);
    if (dialog.DoModal() != IDOK)
        return;
    Hold(dialog.GetResultFill());
    TellOwner();
}

int CVnLinearTransSwatchFlyout::AddTableCells(int first)
{
    auto* pSwatch = static_cast<QuarnUiGdi::CTransSwatch*>(GetSwatch());
    if (m_pTable == nullptr || pSwatch == nullptr)
        return first;
    int added = 0;
    for (int i = 0; i < m_pTable->GetCount(); ++i) {
        const QuarnGDI::CFill* pEntry = m_pTable->GetAt(i);
        if (dynamic_cast<const QuarnGDI::CTransparencyLinear*>(pEntry) == nullptr)
            continue;
        const std::unique_ptr<QuarnGDI::CFill> copy(pEntry->Clone());
        if (m_resetControls)
            ResetControls(*copy);
        pSwatch->AddTransparency(*copy);
        ++added;
    }
    return first + added;
}

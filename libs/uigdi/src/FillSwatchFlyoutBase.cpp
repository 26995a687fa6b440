/*
 * A flyout that shows a swatch of fills and tells its owner when one is chosen. The swatch object
 * and its cells are made on first use and kept for later openings. A click on a cell takes the
 * fill, informs the owner and closes; a right click takes the fill and goes on to editing it.
 */
#include <QuarnUiGdi/FillSwatchFlyoutBase.h>

#include <QuarnGDI/fills/Fill.h>
#include <QuarnUiGdi/FillSwatch.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CFillSwatchFlyoutBase, QUIFlyout)

CFillSwatchFlyoutBase::CFillSwatchFlyoutBase(bool closeOnCommand, bool shadow, int columns, int cellSize)
    : QUIFlyout(closeOnCommand, shadow), m_columns(std::max(1, columns)), m_cellSize(std::max(8, cellSize))
{
}

CFillSwatchFlyoutBase::~CFillSwatchFlyoutBase()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CFillSwatchFlyoutBase::SetOwner(CWnd* pOwner, UINT commandId)
{
    m_pOwner = pOwner;
    m_commandId = commandId;
}

void CFillSwatchFlyoutBase::EnsureSwatch()
{
    if (!m_pSwatch)
        m_pSwatch.reset(CreateSwatchWnd());
}

int CFillSwatchFlyoutBase::FillCells()
{
    EnsureSwatch();
    if (!m_pSwatch)
        return 0;
    if (!m_filled) {
        // Set before the cells are added, so a nested call does not add them twice.
        m_filled = true;
        AddTableCells(0);
    }
    return m_pSwatch->GetCount();
}

CSize CFillSwatchFlyoutBase::GetFlyoutSize() const
{
    // An empty swatch is sized as one cell. With 20 cells of 16 pixels in 8 columns there are 3
    // rows, giving 132 by 52 with the border of 2 on each side. More than 8 rows do not make the
    // flyout taller.
    const int count = m_pSwatch ? std::max(1, m_pSwatch->GetCount()) : 1;
    const int columns = std::min(m_columns, count);
    const int rows = std::min(8, (count + columns - 1) / columns);
    return CSize(columns * m_cellSize + 4, rows * m_cellSize + 4);
}

BOOL CFillSwatchFlyoutBase::Flyout(int x, int y, CWnd* pParent)
{
    // The cells must be there before the window opens, since GetFlyoutSize counts them.
    FillCells();
    if (!QUIFlyout::Flyout(x, y, pParent) || !m_pSwatch)
        return FALSE;
    const CSize size = GetFlyoutSize();
    if (m_pSwatch->GetSafeHwnd() == nullptr &&
        !m_pSwatch->Create(WS_CHILD | WS_VISIBLE, CRect(2, 2, size.cx - 2, size.cy - 2), this, IdSwatch))
        return FALSE;
    m_pSwatch->SetCellSize(m_cellSize);
    return TRUE;
}

void CFillSwatchFlyoutBase::Hold(QuarnGDI::CFill* pFill)
{
    // The flyout takes ownership of the fill and lets go of the one held before.
    m_pHeld.reset(pFill);
}

void CFillSwatchFlyoutBase::TellOwner()
{
    if (m_pOwner != nullptr && m_pOwner->GetSafeHwnd() != nullptr)
        m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(m_commandId, ChosenCode), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CFillSwatchFlyoutBase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdSwatch && HIWORD(wParam) == CFillSwatch::SelChangeCode) {
        // The order matters: the fill is taken before the owner hears of it, and SendMessage
        // returns only when the owner has finished, so the flyout closes last.
        TakeSelectedFill();
        TellOwner();
        Close();
        return TRUE;
    }
    return QUIFlyout::OnCommand(wParam, lParam);
}

BOOL CFillSwatchFlyoutBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRecord = reinterpret_cast<const NMGRID*>(lParam);
    if (pRecord != nullptr && pRecord->hdr.idFrom == IdSwatch && pRecord->hdr.code == CGridCtrl::RightClicked) {
        if (pRecord->item >= 0) {
            m_pSwatch->SetCurSel(pRecord->item);
            if (TakeSelectedFill() != nullptr)
                EditSelection();
        }
        *pResult = 0;
        return TRUE;
    }
    return QUIFlyout::OnNotify(wParam, lParam, pResult);
}

} // namespace QuarnUiGdi

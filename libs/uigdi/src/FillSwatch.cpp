/*
 * A grid of fill cells that reports each click to its parent as a selection change.
 */
#include <QuarnUiGdi/FillSwatch.h>

#include <QuarnUiGdi/GridFillCell.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CFillSwatch, CGridCtrl)

int CFillSwatch::AddFill(const QuarnGDI::CFill& fill, LPCTSTR tooltip)
{
    return AddCell(new CGridFillCell(fill, tooltip));
}

bool CFillSwatch::IsInScrollRegion(CPoint screenPoint) const
{
    // Rounds up, so a partly filled last row counts: 17 cells in 8 columns make 3 rows.
    const int rows = (GetCount() + GetColumns() - 1) / GetColumns();
    if (rows <= GetVisibleRows())
        return false;
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    client.left = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
    return client.PtInRect(screenPoint) != FALSE;
}

void CFillSwatch::OnCellClicked(int item, CPoint clientPoint)
{
    // The grid handles the click first, so the parent is told only afterwards.
    CGridCtrl::OnCellClicked(item, clientPoint);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), SelChangeCode), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

} // namespace QuarnUiGdi

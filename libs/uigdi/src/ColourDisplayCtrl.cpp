/*
 * Shows two overlapping fill swatches, with a small "none" box at the top right and an optional
 * lock box at the bottom left. Swatch 0 sits at the top left and swatch 1, drawn as a ring, at the
 * bottom right. The control keeps its own clones of the fills and changes only the selection and
 * the lock by itself. Clicks are reported to the parent through WM_NOTIFY, and the parent supplies
 * new fills with SetFill.
 */
#include <QuarnUiGdi/ColourDisplayCtrl.h>

#include <QuarnUiGdi/FillPainting.h>

#include <QuarnGDI/fills/Fill.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourDisplayCtrl, CWnd)

BEGIN_MESSAGE_MAP(ColourDisplayCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

ColourDisplayCtrl::ColourDisplayCtrl() = default;

ColourDisplayCtrl::~ColourDisplayCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL ColourDisplayCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, L"", style, rect, pParent, id);
}

void ColourDisplayCtrl::SetFill(int index, const QuarnGDI::CFill* pFill)
{
    if (index < 0 || index > 1)
        return;
    // The clone is owned here, so the caller keeps its fill. Null empties the slot, which then
    // paints in the button-face colour.
    m_fills[index].reset(pFill != nullptr ? pFill->Clone() : nullptr);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

const QuarnGDI::CFill* ColourDisplayCtrl::GetFill(int index) const
{
    // A negative index asks for the selected fill. An index above 1 gives null.
    if (index < 0)
        index = m_selection;
    return index <= 1 ? m_fills[index].get() : nullptr;
}

void ColourDisplayCtrl::SetSelection(int index)
{
    if (index < 0 || index > 1 || index == m_selection)
        return;
    m_selection = index;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourDisplayCtrl::SetLocked(bool locked)
{
    m_locked = locked ? 1 : 0;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourDisplayCtrl::EnableLock(bool enable)
{
    m_lockEnabled = enable;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

CRect ColourDisplayCtrl::GetSwatchRect(int index) const
{
    CRect client;
    GetClientRect(&client);
    // A 36 by 36 client gives a side of 24: swatch 0 covers 0 to 24 and swatch 1 covers 12 to 36
    // both ways, so they overlap by 12 pixels. The lower limit of 4 keeps a tiny control from
    // getting empty rectangles.
    const int side = std::max(4, std::min(client.Width(), client.Height()) * 2 / 3);
    return index == 0 ? CRect(0, 0, side, side)
                      : CRect(client.right - side, client.bottom - side, client.right, client.bottom);
}

CRect ColourDisplayCtrl::GetLockRect() const
{
    CRect client;
    GetClientRect(&client);
    // One pixel less than a third keeps the box clear of the swatches. In a 36 by 36 client the
    // side is 11, so the box starts at y = 25, just below swatch 0, which ends at 24. GetNoneRect
    // uses the same size in the opposite corner.
    const int side = std::max(3, std::min(client.Width(), client.Height()) / 3 - 1);
    return CRect(0, client.bottom - side, side, client.bottom);
}

CRect ColourDisplayCtrl::GetNoneRect() const
{
    CRect client;
    GetClientRect(&client);
    const int side = std::max(3, std::min(client.Width(), client.Height()) / 3 - 1);
    return CRect(client.right - side, 0, client.right, side);
}

int ColourDisplayCtrl::SwatchAt(CPoint point) const
{
    // The current swatch lies in front.
    if (GetSwatchRect(m_selection).PtInRect(point))
        return m_selection;
    if (GetSwatchRect(1 - m_selection).PtInRect(point))
        return 1 - m_selection;
    return -1;
}

void ColourDisplayCtrl::Notify(UINT code)
{
    if (CWnd* pParent = GetParent()) {
        NMHDR header { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), code };
        pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
}

void ColourDisplayCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (GetNoneRect().PtInRect(point)) {
        Notify(NoneClicked);
        return;
    }
    if (m_lockEnabled && GetLockRect().PtInRect(point)) {
        // The state changes before the notification, so a parent that asks during the message
        // reads the new lock.
        SetLocked(!IsLocked());
        Notify(LockChanged);
        return;
    }
    const int swatch = SwatchAt(point);
    // A click on the swatch already selected sends nothing.
    if (swatch >= 0 && swatch != m_selection) {
        SetSelection(swatch);
        Notify(SelectionChanged);
    }
}

void ColourDisplayCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    // The class style CS_DBLCLKS makes the second press arrive here instead of in OnLButtonDown.
    // The first press has already selected the swatch, so the parent can take the selected one as
    // the one activated.
    const int swatch = SwatchAt(point);
    if (swatch >= 0)
        Notify(SwatchActivated);
}

BOOL ColourDisplayCtrl::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    return TRUE;
}

void ColourDisplayCtrl::PaintSwatch(CDC& dc, int index)
{
    const CRect rect = GetSwatchRect(index);
    const QuarnGDI::CFill* pFill = m_fills[index].get();
    if (pFill == nullptr)
        dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    else if (pFill->IsNone())
        PaintNoneSwatch(dc, rect);
    else
        PaintFill(dc.GetSafeHdc(), rect, pFill);
    // The line swatch is a ring: its middle shows what lies behind.
    if (index == 1) {
        CRect hole(rect);
        // A quarter goes from each edge, so a 24 pixel swatch has a 12 pixel middle.
        hole.DeflateRect(rect.Width() / 4, rect.Height() / 4);
        dc.FillSolidRect(hole, ::GetSysColor(COLOR_BTNFACE));
    }
    // Stock brushes belong to the system and are not deleted here.
    dc.FrameRect(rect, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(index == m_selection ? BLACK_BRUSH : GRAY_BRUSH))));
}

void ColourDisplayCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    // The selected swatch is painted last to lie in front, in the same order that SwatchAt tests
    // them.
    PaintSwatch(dc, 1 - m_selection);
    PaintSwatch(dc, m_selection);
    PaintNoneSwatch(dc, GetNoneRect());
    dc.FrameRect(GetNoneRect(), CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))));
    if (m_lockEnabled) {
        const CRect lock = GetLockRect();
        dc.FillSolidRect(lock, m_locked ? RGB(0x40, 0x40, 0x40) : ::GetSysColor(COLOR_BTNFACE));
        dc.FrameRect(lock, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
}

} // namespace QuarnUiGdi

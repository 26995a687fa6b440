/*
 * A tool-bar button window in two parts, a face and a narrow arrow strip at its right.
 * OnLButtonDown sends a press to OnDropDown or OnFacePressed, using the same arrow rectangle that
 * OnPaint draws. BeginDropDown and EndDropDown tell the tool bar that a drop-down opens or closes,
 * and NotifyOwner passes a notification to the command target.
 */
#include "QUI/TwoPartDynamicFlyoutButton.h"

#include "QUI/ButtonDefinition.h"
#include "QUI/ToolBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(QUITwoPartDynamicFlyoutButton, CWnd)

BEGIN_MESSAGE_MAP(QUITwoPartDynamicFlyoutButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL QUITwoPartDynamicFlyoutButton::Create(DWORD style, const RECT& rect, CWnd* pToolBar, UINT commandId)
{
    // The bar and command are set first, as messages already arrive while the window is being
    // created.
    SetButton(pToolBar, commandId);
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), L"", style | WS_CHILD, rect,
                          pToolBar, commandId);
}

BOOL QUITwoPartDynamicFlyoutButton::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    return Create(definition.WindowStyle() | WS_VISIBLE, rect, pToolBar, definition.commandId);
}

// The face ends where the arrow part begins. In a window narrower than kArrowWidth the face is
// empty and the arrow takes all the width.
CRect QUITwoPartDynamicFlyoutButton::GetFaceRect() const
{
    CRect client;
    GetClientRect(&client);
    client.right = std::max(client.left, client.right - kArrowWidth);
    return client;
}

CRect QUITwoPartDynamicFlyoutButton::GetArrowRect() const
{
    CRect client;
    GetClientRect(&client);
    client.left = std::max(client.left, client.right - kArrowWidth);
    return client;
}

// False means there is no bar window or the bar answered zero. The TRUE sent here is matched by
// the FALSE from EndDropDown.
bool QUITwoPartDynamicFlyoutButton::BeginDropDown()
{
    CWnd* pToolBar = GetToolBar();
    return pToolBar != nullptr && pToolBar->GetSafeHwnd() != nullptr &&
           pToolBar->SendMessage(QUIToolBar::DropDownMessage(), GetCommandId(), TRUE) != 0;
}

void QUITwoPartDynamicFlyoutButton::EndDropDown()
{
    CWnd* pToolBar = GetToolBar();
    if (pToolBar != nullptr && pToolBar->GetSafeHwnd() != nullptr)
        pToolBar->SendMessage(QUIToolBar::DropDownMessage(), GetCommandId(), FALSE);
}

// Returns the owner's answer; a missing owner looks the same as an answer of 0.
LRESULT QUITwoPartDynamicFlyoutButton::NotifyOwner(UINT code)
{
    CWnd* pOwner = GetCommandTarget();
    if (pOwner == nullptr)
        return 0;
    NMHDR header {};
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetCommandId();
    header.code = code;
    return pOwner->SendMessage(WM_NOTIFY, GetCommandId(), reinterpret_cast<LPARAM>(&header));
}

void QUITwoPartDynamicFlyoutButton::DrawFace(CDC&, const CRect&) {}

void QUITwoPartDynamicFlyoutButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    DrawFace(dc, GetFaceRect());
    // The arrow part: a separator and a small arrow pointing down.
    const CRect arrow = GetArrowRect();
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen text(PS_SOLID, 1, ::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    CPen* pOld = dc.SelectObject(&shadow);
    dc.MoveTo(arrow.left, arrow.top + 2);
    dc.LineTo(arrow.left, arrow.bottom - 2);
    dc.SelectObject(&text);
    // In an arrow part 12 wide and 20 high, x is left + 3 + 1 and y is top + 9. The three rows are
    // 5, 3 and 1 pixels wide.
    const int x = arrow.left + (arrow.Width() - 5) / 2 + 1, y = arrow.top + arrow.Height() / 2 - 1;
    for (int i = 0; i < 3; ++i) {
        dc.MoveTo(x + i, y + i);
        dc.LineTo(x + 5 - i, y + i);
    }
    dc.SelectObject(pOld);
}

void QUITwoPartDynamicFlyoutButton::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    // PtInRect includes the left edge, so a press on the separator counts as the arrow.
    if (GetArrowRect().PtInRect(point))
        OnDropDown();
    else
        OnFacePressed();
}

/*
 * Turns the steps and the mouse release of an up-down control into WM_VSCROLL messages for its
 * buddy window, and moves the control along with an edit. The scroll messages carry this control's
 * handle as lParam, as those of a scroll bar do.
 */
#include "dialogs/controls/KSpinButton.h"

BOOL CKSpinButton::PreTranslateMessage(MSG* pMsg)
{
    // Seen before dispatch, so the buddy gets SB_ENDSCROLL before the up-down handles the release
    // itself.
    if (pMsg->message == WM_LBUTTONUP && pMsg->hwnd == m_hWnd)
        SendBuddyScroll(MAKEWPARAM(SB_ENDSCROLL, 0));
    return CSpinButtonCtrl::PreTranslateMessage(pMsg);
}

BOOL CKSpinButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // MFC offers the parent's notifications here first; FALSE lets the parent handle them as
    // usual.
    if (message != WM_NOTIFY)
        return FALSE;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->code != UDN_DELTAPOS)
        return FALSE;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    // From position 5 a delta of 1 sends SB_LINEDOWN with 6 in the high word, and a delta of -1
    // sends SB_LINEUP with 4.
    const WORD code = change->iDelta > 0 ? SB_LINEDOWN : SB_LINEUP;
    SendBuddyScroll(MAKEWPARAM(code, static_cast<WORD>(change->iPos + change->iDelta)));
    // The edit has stepped its own value; the up-down keeps its position.
    if (pResult)
        *pResult = 1;
    return TRUE;
}

void CKSpinButton::SendBuddyScroll(WPARAM wParam)
{
    const HWND buddy = reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY));
    if (buddy && ::IsWindow(buddy))
        ::SendMessageW(buddy, WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(m_hWnd));
}

void CKSpinButton::FollowEdit(const CWnd& edit, const WINDOWPOS& pos)
{
    CWnd* parent = edit.GetParent();
    if (!m_hWnd || (pos.flags & SWP_NOMOVE) || !parent)
        return;
    CRect editRect;
    CRect spinRect;
    edit.GetWindowRect(&editRect);
    GetWindowRect(&spinRect);
    parent->ScreenToClient(&editRect);
    parent->ScreenToClient(&spinRect);
    // The position is in the parent's client coordinates, hence the conversions above. An edit
    // going from x = 100 to 120 takes an up-down at 150 to 170.
    const int dx = pos.x - editRect.left;
    const int dy = pos.y - editRect.top;
    if (dx || dy)
        SetWindowPos(nullptr, spinRect.left + dx, spinRect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

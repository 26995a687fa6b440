/*
 * Turns what happens in a combo box into commands that are sent once per changed text.
 * OnChildNotify gets the notifications that the parent reflects: gaining the focus records the
 * present text in m_committed, and a selection change or losing the focus calls Commit, which
 * compares with that record. PreTranslateMessage sees the keys before the control does and works
 * mostly by moving the focus, so the focus notifications finish the job.
 */
#include "studio/palettes/TPComboBox.h"

IMPLEMENT_DYNAMIC(CTPComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CTPComboBox, CComboBox)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CTPComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rect;
    GetWindowRect(&rect);
    AddPaletteTool(rect, IdTipText());
    return 0;
}

bool CTPComboBox::HasFocus() const
{
    // In a combo box with an edit field the focus sits on that child window, so children count
    // too.
    HWND hFocus = ::GetFocus();
    return hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
}

void CTPComboBox::GetText(CString& text) const
{
    // During CBN_SELCHANGE the window text can still be the old one, so the selected item is asked
    // first.
    const int selected = GetCurSel();
    if (selected != CB_ERR)
        GetLBText(selected, text);
    else
        GetWindowText(text);
}

void CTPComboBox::SetText(LPCTSTR text, bool exact)
{
    const CString wanted = text ? text : L"";
    // A start index of -1 searches from the top. The search ignores case, so "arial" selects
    // "Arial".
    const int found = static_cast<int>(
        SendMessage(exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.GetString())));
    if (found == CB_ERR) {
        CString current;
        GetWindowText(current);
        if (current != wanted) {
            // Clearing the selection also empties the edit field, so the new text has to be set
            // after it.
            SetCurSel(-1);
            SetWindowText(wanted);
        }
    } else if (found != GetCurSel()) {
        SetCurSel(found);
    }
}

void CTPComboBox::Commit()
{
    CString text;
    GetText(text);
    if (text == m_committed)
        return;
    // Recorded before routing, so a focus change inside the handler finds the text unchanged and
    // sends no second command.
    m_committed = text;
    RouteCommand(nullptr, static_cast<UINT>(GetDlgCtrlID()), 0);
}

BOOL CTPComboBox::PreTranslateMessage(MSG* pMsg)
{
    RelayToPaletteTips(pMsg);
    if (pMsg->message == WM_KEYDOWN) {
        const bool alt = ::GetKeyState(VK_MENU) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
        switch (pMsg->wParam) {
        case VK_TAB:
            if (CWnd* pParent = GetParent())
                if (HWND hNext = ::GetNextDlgTabItem(pParent->GetSafeHwnd(), m_hWnd, FALSE))
                    ::SetFocus(hNext);
            return TRUE;
        case VK_ESCAPE:
            // Restored before the focus leaves; the Commit on CBN_KILLFOCUS then finds no
            // difference.
            SetText(m_committed, true);
            [[fallthrough]];
        case VK_RETURN:
            // Enter commits what was typed before the focus goes back.
            if (pMsg->wParam == VK_RETURN)
                Commit();
            ReturnFocus();
            return TRUE;
        case VK_UP:
        case VK_DOWN:
            if (!alt && !ctrl && !GetDroppedState()) {
                ShowDropDown(TRUE);
                return TRUE;
            }
            break;
        default: break;
        }
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

BOOL CTPComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case CBN_SELCHANGE:
        case CBN_KILLFOCUS: Commit(); break;
        case CBN_SETFOCUS: GetText(m_committed); break;
        case CBN_DROPDOWN: OnDropDown(); break;
        case CBN_CLOSEUP: ReturnFocus(); break;
        default: break;
        }
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

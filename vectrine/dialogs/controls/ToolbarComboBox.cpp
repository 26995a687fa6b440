#include "dialogs/controls/ToolbarComboBox.h"

#include "dialogs/controls/ToolbarComboCommands.h"

IMPLEMENT_DYNAMIC(CToolbarComboBox, QUIFlatComboBox)

BOOL CToolbarComboBox::CreateButton(CWnd* pToolBar, UINT commandId, const RECT& rect, DWORD style)
{
    SetButton(pToolBar, commandId);
    if (!Create(style | WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, pToolBar, commandId))
        return FALSE;
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    OnCreated();
    return TRUE;
}

BOOL CToolbarComboBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        CString typed;
        GetWindowText(typed);
        const int count = GetCount();
        for (int i = 0; i < count; ++i) {
            CString item;
            GetLBText(i, item);
            if (item == typed) {
                SetCurSel(i);
                break;
            }
        }
        Notify(QUI_TBBN_ENTER);
        return TRUE;
    }
    return QUIFlatComboBox::PreTranslateMessage(pMsg);
}

BOOL CToolbarComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case CBN_CLOSEUP: Notify(QUI_TBBN_CLOSEUP); return TRUE;
        case CBN_SELCHANGE: Notify(QUI_TBBN_SELCHANGE); return TRUE;
        default: break;
        }
    }
    return QUIFlatComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CToolbarComboBox::SendCommand() { DispatchComboCommand(GetCommandTarget(), GetCommandId(), this); }

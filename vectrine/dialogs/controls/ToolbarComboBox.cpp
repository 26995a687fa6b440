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

void CToolbarComboBox::DrawItem(LPDRAWITEMSTRUCT pItem) { DrawItemText(pItem, nullptr); }

void CToolbarComboBox::DrawItemText(LPDRAWITEMSTRUCT pItem, CFont* pFont)
{
    if (pItem->itemID == static_cast<UINT>(-1) || (pItem->itemState & ODS_COMBOBOXEDIT) != 0)
        return;
    CDC* pDC = CDC::FromHandle(pItem->hDC);
    const CRect rect(pItem->rcItem);
    const bool selected = (pItem->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    pDC->SetTextColor(!IsWindowEnabled() ? RGB(128, 128, 128)
                                         : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);
    CString text;
    GetLBText(static_cast<int>(pItem->itemID), text);
    if (!pFont)
        pFont = GetFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CRect textRect(rect);
    textRect.left += 2;
    pDC->DrawText(text, -1, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (pOld)
        pDC->SelectObject(pOld);
}

void CToolbarComboBox::SendCommand() { DispatchComboCommand(GetCommandTarget(), GetCommandId(), this); }

// The program's toolbar combo boxes: a combo box that is also a toolbar
// button. Enter in its field (after selecting the item whose text is exactly
// the typed text), the list closing and a new selection are told to the
// toolbar, and the button's command is dispatched with the combo as the
// current toolbar combo. CToolbarComboBoxT puts this over a combo box class
// of a library (the font face box is the colour and fill library's font
// preview box); CToolbarComboBox is it over the flat combo box of the bars.
#pragma once

#include "dialogs/controls/ToolbarComboCommands.h"

#include <QUI/FlatComboBox.h>
#include <QUI/ToolBarButtonWnd.h>

template <class TCombo>
class CToolbarComboBoxT : public TCombo, public QUIToolBarButtonWnd
{
public:
    // The combo box with the toolbar as parent and the command as its id,
    // in the bars' font.
    virtual BOOL CreateButton(CWnd* pToolBar, UINT commandId, const RECT& rect, DWORD style)
    {
        SetButton(pToolBar, commandId);
        if (!this->Create(style | WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, pToolBar, commandId))
            return FALSE;
        this->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        OnCreated();
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
            (pMsg->hwnd == this->m_hWnd || ::IsChild(this->m_hWnd, pMsg->hwnd))) {
            SelectTypedItem();
            Notify(QUI_TBBN_ENTER);
            return TRUE;
        }
        return TCombo::PreTranslateMessage(pMsg);
    }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_COMMAND) {
            switch (HIWORD(wParam)) {
            case CBN_CLOSEUP: Notify(QUI_TBBN_CLOSEUP); return TRUE;
            case CBN_SELCHANGE: Notify(QUI_TBBN_SELCHANGE); return TRUE;
            default: break;
            }
        }
        return TCombo::OnChildNotify(message, wParam, lParam, pResult);
    }
    void SendCommand() override { DispatchComboCommand(GetCommandTarget(), GetCommandId(), this); }
    virtual void OnCreated() {}

private:
    void SelectTypedItem()
    {
        CString typed;
        this->GetWindowText(typed);
        const int count = this->GetCount();
        for (int i = 0; i < count; ++i) {
            CString item;
            this->GetLBText(i, item);
            if (item == typed) {
                this->SetCurSel(i);
                return;
            }
        }
    }
};

class CToolbarComboBox : public CToolbarComboBoxT<QUIFlatComboBox>
{
    DECLARE_DYNAMIC(CToolbarComboBox)
public:
    CToolbarComboBox() = default;

    // A list item of an owner-drawn box: its text in the box's font.
    void DrawItem(LPDRAWITEMSTRUCT pItem) override { DrawItemText(pItem, nullptr); }
};

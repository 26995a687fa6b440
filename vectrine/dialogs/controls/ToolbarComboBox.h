// The base of the program's toolbar combo boxes: a flat combo box that is
// also a toolbar button. Enter in its field (after selecting the item whose
// text is exactly the typed text), the list closing and a new selection are
// told to the toolbar, and the button's command is dispatched with the combo
// as the current toolbar combo.
#pragma once

#include <QUI/FlatComboBox.h>
#include <QUI/ToolBarButtonWnd.h>

class CToolbarComboBox : public QUIFlatComboBox, public QUIToolBarButtonWnd
{
    DECLARE_DYNAMIC(CToolbarComboBox)
public:
    CToolbarComboBox() = default;

    // The combo box with the toolbar as parent and the command as its id,
    // in the bars' font.
    virtual BOOL CreateButton(CWnd* pToolBar, UINT commandId, const RECT& rect, DWORD style);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A list item of an owner-drawn box: its text in the box's font.
    void DrawItem(LPDRAWITEMSTRUCT pItem) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void SendCommand() override;
    virtual void OnCreated() {}
    // The item's text on one line, vertically centred, in the font given (the
    // box's when null): on the highlight when selected, grey when the box is
    // disabled. The field of an editable box is left to its edit control.
    void DrawItemText(LPDRAWITEMSTRUCT pItem, CFont* pFont);
};

/*
 * Lets the library's line style combo live on a toolbar: the class record gives the toolbar a way
 * to make one, CreateWnd ties it to its button and command, and OnChildNotify passes list events
 * on through Notify.
 */
#include "studio/lines/LineStyleComboBox.h"

using QuarnUiGdi::CLineStylesCombo;

IMPLEMENT_DYNAMIC(CLineStyleComboBox, CLineStylesCombo)

namespace {

QUIToolBarButtonWnd* MakeLineStyleCombo()
{
    return new CLineStyleComboBox;
}

// The width the library's combo gives the pictures of its entries.
constexpr int kItemWidth = 120;

} // namespace

const QUIButtonClass CLineStyleComboBox::ButtonClass { "CLineStyleComboBox", QUIButtonClass::Control,
                                                       &MakeLineStyleCombo };

CLineStyleComboBox::CLineStyleComboBox() : QuarnUiGdi::CLineStylesCombo(0, kItemWidth) {}

// Empties the list while the window and this class still exist, so that messages about removed
// entries can still be handled.
CLineStyleComboBox::~CLineStyleComboBox()
{
    if (GetSafeHwnd())
        ResetContent();
}

BOOL CLineStyleComboBox::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    SetButton(pToolBar, definition.commandId);
    if (!Create(definition.WindowStyle() | WS_CHILD, rect, pToolBar, definition.commandId))
        return FALSE;
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), TRUE);
    return TRUE;
}

// The library's combo sees each message first. The two list events then count as handled whatever
// it answered, which keeps the parent from processing them again.
BOOL CLineStyleComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const BOOL handled = QuarnUiGdi::CLineStylesCombo::OnChildNotify(message, wParam, lParam, pResult);
    if (message == WM_COMMAND) {
        switch (HIWORD(wParam)) {
        case CBN_CLOSEUP: Notify(QUI_TBBN_CLOSEUP); return TRUE;
        case CBN_SELCHANGE: Notify(QUI_TBBN_SELCHANGE); return TRUE;
        default: break;
        }
    }
    return handled;
}

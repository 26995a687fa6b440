/*
 * Registers an edit field with its palette's tooltips when it is created, and passes its messages
 * to them before the field's own handling.
 */
#include "studio/palettes/TPEdit.h"

IMPLEMENT_DYNAMIC(CTPEdit, CEdit)

BOOL CTPEdit::PreTranslateMessage(MSG* pMsg)
{
    RelayToPaletteTips(pMsg);
    return CEdit::PreTranslateMessage(pMsg);
}

BEGIN_MESSAGE_MAP(CTPEdit, CEdit)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CTPEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The system font: no font of its own.
    SendMessage(WM_SETFONT, 0, FALSE);
    CRect rect;
    GetWindowRect(&rect);
    AddPaletteTool(rect, IdTipText());
    return 0;
}

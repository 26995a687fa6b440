/*
 * Creates a push button with the flat style and the stock GUI font; a failed creation sets no
 * font.
 */
#include <QUI/FlatButton.h>

IMPLEMENT_DYNAMIC(QUIFlatButton, CButton)

BOOL QUIFlatButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    if (!CButton::Create(text, style | BS_PUSHBUTTON | BS_FLAT, rect, pParent, id))
        return FALSE;
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    return TRUE;
}

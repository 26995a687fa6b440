// QUIFlatButton: a push button drawn flat, raised only under the pointer.
#pragma once

#include <afxwin.h>

class QUIFlatButton : public CButton
{
    DECLARE_DYNAMIC(QUIFlatButton)
public:
    QUIFlatButton() = default;

    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT id);
};

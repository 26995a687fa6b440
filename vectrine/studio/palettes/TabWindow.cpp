/*
 * Implements a tab palette's page: a child window that keeps its title as window text and paints
 * itself in the button-face colour.
 */
#include "studio/palettes/TabWindow.h"

IMPLEMENT_DYNCREATE(CTabWindow, CWnd)

BEGIN_MESSAGE_MAP(CTabWindow, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CTabWindow::Create(LPCTSTR title, CWnd* pParent, CSize size, UINT id, bool resizable)
{
    m_size = size;
    m_resizable = resizable;
    // Without WS_VISIBLE the page starts hidden until something shows it.
    return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), title, WS_CHILD | WS_CLIPSIBLINGS,
                        CRect(CPoint(0, 0), size), pParent, id);
}

CString CTabWindow::GetTitle() const
{
    CString title;
    // Before creation the title is empty.
    if (GetSafeHwnd())
        GetWindowText(title);
    return title;
}

BOOL CTabWindow::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

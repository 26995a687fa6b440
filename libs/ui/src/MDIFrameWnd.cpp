/*
 * Swaps the frame's menu bar and hands the menu to the shared menu manager; without a window
 * nothing happens.
 */
#include <QUI/MDIFrameWnd.h>

#include <QUI/MenuMgr.h>

IMPLEMENT_DYNAMIC(QUIMDIFrameWnd, CMDIFrameWnd)

QUIMDIFrameWnd::QUIMDIFrameWnd() = default;

QUIMDIFrameWnd::~QUIMDIFrameWnd() = default;

void QUIMDIFrameWnd::SetMenuBar(HMENU hMenu)
{
    if (!m_hWnd)
        return;
    ::SetMenu(m_hWnd, hMenu);
    QUIMenuMgr::Instance().AddMenu(hMenu);
    DrawMenuBar();
}

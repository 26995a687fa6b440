/*
 * Runs a top-level preview window that draws through its handler. Create resets the handler's view
 * but does not make this window its display window; that is left to the caller.
 */
#include <AVPreview/VideoWnd.h>

#include "engine/preview/VideoWindowHandler.h"

#include <afxdc.h>

#include <cstdlib>

namespace QuarnAV {

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CVideoWnd::Create(CVideoWindowHandler* handler, LONG width, LONG height)
{
    LPCTSTR windowClass =
        AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNCLIENT,
                            ::LoadCursor(nullptr, IDC_ARROW));
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!CreateEx(WS_EX_WINDOWEDGE, windowClass, L"QuarnAV Preview", style, 0, 0, 0, 0, nullptr, nullptr))
        return FALSE;
    // The frame round the client area of the asked size.
    RECT frame { 0, 0, width, std::abs(height) };
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_WINDOWEDGE);
    // The adjusted rectangle starts at negative coordinates, hence the differences. Borders of 8
    // and a caption side of 31 turn 640 by 480 into (-8, -31, 648, 488), so 656 by 519. A height
    // of -480 counts as 480.
    SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
    m_handler = handler;
    if (m_handler)
        m_handler->SetViewTransform(Q2DLtGeneral(), false);
    return TRUE;
}

void CVideoWnd::OnPaint()
{
    RECT update {};
    // Asked before CPaintDC, which validates the window and clears the update rectangle.
    if (!GetUpdateRect(&update, FALSE)) {
        // Nothing to paint; the window is valid again.
        ValidateRect(nullptr);
        return;
    }
    CPaintDC dc(this);
    if (m_handler)
        m_handler->RepaintFrame(m_hWnd, dc.GetSafeHdc());
}

void CVideoWnd::OnDestroy()
{
    if (m_handler)
        m_handler->SetDisplayWindow(nullptr);
    CWnd::OnDestroy();
}

} // namespace QuarnAV

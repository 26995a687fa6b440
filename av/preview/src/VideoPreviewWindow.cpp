/*
 * Hosts a preview in a child window and keeps the handler told which window to draw to: this one
 * when created or shown, none when hidden or destroyed. Painting takes the handler's draw lock,
 * has the current frame repainted, fills what the frame leaves free, and lets OnAddDC draw on top.
 */
#include <AVPreview/VideoPreviewWindow.h>

#include "engine/module/TryEnter.h"
#include "engine/preview/VideoWindowHandler.h"

#include <afxdc.h>
#include <afxgdiobj.h>
#include <afxmt.h>

namespace QuarnAV {

BEGIN_MESSAGE_MAP(CVideoPreviewWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SHOWWINDOW()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

LPCTSTR CVideoPreviewWindow::WindowClass()
{
    return AfxRegisterWndClass(CS_BYTEALIGNCLIENT | CS_OWNDC | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
}

void CVideoPreviewWindow::OnParentCreate(CWnd* parent, unsigned id)
{
    // Starts with an empty rectangle, so nothing is seen until MoveRect gives it a size.
    CWnd::Create(WindowClass(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                 parent, id);
}

BOOL CVideoPreviewWindow::Create(LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WindowClass(), title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id);
}

void CVideoPreviewWindow::MoveRect(const CRect& rect, bool repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

void CVideoPreviewWindow::GetRect(CRect* rect)
{
    if (!rect)
        return;
    // Turned from screen into parent client coordinates, the ones MoveRect takes.
    GetWindowRect(rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(rect);
}

void CVideoPreviewWindow::Invalidate()
{
    CWnd::Invalidate(TRUE);
}

int CVideoPreviewWindow::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // Reached only when the handler was set before the window was created.
    if (m_handler)
        m_handler->SetDisplayWindow(m_hWnd);
    return 0;
}

void CVideoPreviewWindow::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (m_handler)
        m_handler->SetDisplayWindow(show ? m_hWnd : nullptr);
}

void CVideoPreviewWindow::OnDestroy()
{
    // Detached before the base handler runs, while the window handle is still valid.
    if (m_handler)
        m_handler->SetDisplayWindow(nullptr);
    CWnd::OnDestroy();
}

void CVideoPreviewWindow::OnPaint()
{
    CCriticalSection* drawLock = m_handler ? m_handler->GetDrawCS() : nullptr;
    // A frame being painted on another thread: this paint waits for the next
    // WM_PAINT, the window staying invalid.
    if (drawLock && !TryEnter(*drawLock))
        return;
    // GetUpdateRgn needs an existing region to copy into. It must run before CPaintDC, whose
    // BeginPaint validates the window and empties the update region.
    CRgn update;
    update.CreateRectRgn(0, 0, 0, 0);
    const int kind = ::GetUpdateRgn(m_hWnd, static_cast<HRGN>(update.m_hObject), FALSE);
    if (kind != ERROR && kind != NULLREGION) {
        CPaintDC dc(this);
        const CRect draw = m_handler ? m_handler->GetDrawRect() : CRect(0, 0, 0, 0);
        CRect box;
        update.GetRgnBox(&box);
        dc.SelectClipRgn(&update);
        if (m_handler)
            m_handler->RepaintFrame(m_hWnd, dc.GetSafeHdc());
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        // Four bands that do not overlap and leave the frame untouched, which avoids flicker. For
        // a box (0, 0, 100, 80) and a frame (10, 20, 90, 60) they are (0, 0, 100, 20), (0, 20, 10,
        // 80), (10, 60, 100, 80) and (90, 20, 100, 60). A frame edge beyond the box gives an
        // inverted band, which counts as empty and is skipped.
        const CRect bands[] = {
            CRect(box.left, box.top, box.right, draw.top),
            CRect(box.left, draw.top, draw.left, box.bottom),
            CRect(draw.left, draw.bottom, box.right, box.bottom),
            CRect(draw.right, draw.top, box.right, draw.bottom),
        };
        if (draw.IsRectEmpty())
            dc.FillSolidRect(&box, face);
        else
            for (const CRect& band : bands)
                if (!band.IsRectEmpty())
                    dc.FillSolidRect(&band, face);
        // Last, so that its drawing lies over the frame and the bands; it is still clipped to the
        // update region and runs under the draw lock.
        OnAddDC(&dc, box);
        dc.SelectClipRgn(nullptr);
    }
    if (drawLock)
        drawLock->Unlock();
}

} // namespace QuarnAV

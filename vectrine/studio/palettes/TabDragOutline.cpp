/*
 * Copies the screen into a bitmap when a drag begins, then shows that copy through a topmost popup
 * that each Move resizes to the outline's bounding box. Begin has to come before the first Move:
 * without a picture the popup paints plain white under the dots. OnPaint works from the picture
 * and the points that Move stored relative to the box. End drops window, picture and points, and
 * Begin runs it first, so one object can serve several drags.
 */
#include "studio/palettes/TabDragOutline.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CTabDragOutline, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTabDragOutline::~CTabDragOutline() { End(); }

void CTabDragOutline::Begin()
{
    // CreateCompatibleBitmap needs an empty m_screen, and an outline still showing would be copied
    // into the new picture.
    End();
    m_screenRect = CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    HDC hScreen = ::GetDC(nullptr);
    if (hScreen == nullptr)
        return;
    CDC memory;
    // The bitmap is made from the screen's DC because a fresh memory DC holds a monochrome bitmap
    // and would yield a monochrome picture.
    if (memory.CreateCompatibleDC(CDC::FromHandle(hScreen))
        && m_screen.CreateCompatibleBitmap(CDC::FromHandle(hScreen), m_screenRect.Width(), m_screenRect.Height())) {
        CBitmap* pOld = memory.SelectObject(&m_screen);
        memory.BitBlt(0, 0, m_screenRect.Width(), m_screenRect.Height(), CDC::FromHandle(hScreen), 0, 0, SRCCOPY);
        memory.SelectObject(pOld);
    }
    ::ReleaseDC(nullptr, hScreen);
}

void CTabDragOutline::Move(const POINT* pPoints, int count)
{
    count = std::min(count, int(std::size(m_points)));
    if (count < 2)
        return;
    CRect box(pPoints[0], pPoints[0]);
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, pPoints[i].x);
        box.top = std::min(box.top, pPoints[i].y);
        box.right = std::max(box.right, pPoints[i].x);
        box.bottom = std::max(box.bottom, pPoints[i].y);
    }
    // The right and bottom edges are drawn inside the box too.
    box.InflateRect(0, 0, 1, 1);
    // Points (100,50) and (180,90) give a box of 81 x 41 pixels and are stored as (0,0) and
    // (80,40), its last pixel.
    for (int i = 0; i < count; ++i)
        m_points[i] = { pPoints[i].x - box.left, pPoints[i].y - box.top };
    m_count = count;
    if (GetSafeHwnd() == nullptr) {
        CWnd* pOwner = AfxGetMainWnd();
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT, AfxRegisterWndClass(0), L"", WS_POPUP,
                      box, pOwner, 0))
            return;
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, box.left, box.top, box.Width(), box.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // UpdateWindow paints at once, so the outline keeps up with the pointer instead of waiting for
    // the queue to empty.
    Invalidate(FALSE);
    UpdateWindow();
}

void CTabDragOutline::End()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_screen.GetSafeHandle() != nullptr)
        m_screen.DeleteObject();
    m_count = 0;
}

// OnPaint covers the whole client area, so erasing first would just flicker.
BOOL CTabDragOutline::OnEraseBkgnd(CDC*) { return TRUE; }

void CTabDragOutline::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect window;
    GetWindowRect(&window);
    // What lay under the window when the drag began; white past the screen.
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (m_screen.GetSafeHandle() != nullptr) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* pOld = memory.SelectObject(&m_screen);
        dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, window.left - m_screenRect.left,
                  window.top - m_screenRect.top, SRCCOPY);
        memory.SelectObject(pOld);
    }
    if (m_count < 2)
        return;
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&dotted);
    auto* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // The gaps between the dots leave the picture as it is.
    const int oldBackground = dc.SetBkMode(TRANSPARENT);
    // Inverting keeps the line visible on light and dark pictures alike.
    const int oldMode = dc.SetROP2(R2_NOT);
    dc.Polygon(m_points, m_count);
    dc.SetROP2(oldMode);
    dc.SetBkMode(oldBackground);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

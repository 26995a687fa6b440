/*
 * Polls the window's queue for a release or a large enough move, sleeping briefly between rounds,
 * until the time is up.
 */
#include "tools/DragStart.h"

#include <algorithm>
#include <cstdlib>

UINT WaitForDragStart(CWnd* pWnd, DWORD milliseconds)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return 0;
    const HWND hwnd = pWnd->GetSafeHwnd();
    CPoint pressed;
    ::GetCursorPos(&pressed);
    pWnd->ScreenToClient(&pressed);
    // The distance must be exceeded: with a drag width of 4 and a press at x 100, 104 still waits
    // and 105 is a drag.
    const int dx = std::max(1, ::GetSystemMetrics(SM_CXDRAG)), dy = std::max(1, ::GetSystemMetrics(SM_CYDRAG));
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        if (::PeekMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
            return WM_LBUTTONUP;
        // Moves are read (and dropped) until one leaves the rectangle; that
        // one stays for the window.
        while (::PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) {
            // The casts keep the sign, as client coordinates turn negative left of or above the
            // window.
            const CPoint at(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (std::abs(at.x - pressed.x) > dx || std::abs(at.y - pressed.y) > dy)
                return WM_MOUSEMOVE;
            ::PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
        // Unsigned subtraction stays right when the tick count wraps.
        if (::GetTickCount() - start >= milliseconds)
            return 0;
        ::Sleep(5);
    }
}

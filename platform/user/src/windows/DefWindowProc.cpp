// DefWindowProc: what a window does with the messages its procedure passes on.
#include <user/Window.h>
#include <QFont>
#include "WindowDC.h"
#include <user/Modal.h>
#include <cstring>
#include <utility>

namespace vn::user {

namespace {

// Classifies a screen point from the inside outwards: client area, scroll bars, menu, caption,
// then borders. The order matters, as each test relies on the areas before it being ruled out.
LRESULT HitTest(HWND hwnd, POINT screen)
{
    RECT window;
    RECT insets;
    DWORD style;
    {
        // Insets and style are copied under the lock, and the geometry is then worked out on the
        // copies with the lock released.
        Guard guard(Lock());
        Window *w = FindLocked(hwnd);
        if (!w)
            return HTNOWHERE;
        insets = w->ncInsets;
        style = w->style;
    }
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, screen))
        return HTNOWHERE;
    // From here on the point counts from the window's top left corner, to match the insets.
    const POINT pt = { screen.x - window.left, screen.y - window.top };
    const int width = window.right - window.left, height = window.bottom - window.top;
    if (pt.x >= insets.left && pt.x < width - insets.right && pt.y >= insets.top && pt.y < height - insets.bottom)
        return HTCLIENT;
    // The bar begins where the client area ends: in a window 200 wide with a right inset of 20, at
    // x = 180.
    if ((style & WS_VSCROLL) && pt.x >= width - insets.right && pt.x < width - insets.right + kScrollBarSize)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && pt.y >= height - insets.bottom && pt.y < height - insets.bottom + kScrollBarSize)
        return HTHSCROLL;
    // Whatever else lies outside the client area of a window that is not a child counts as menu.
    // The caption and border tests below serve child windows only.
    if (!(style & WS_CHILD))
        return HTMENU;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. That is why the caption test compares both
    // bits, and why a captioned child without a thick frame has a border of 3.
    const int border = (style & WS_THICKFRAME) ? 4 : (style & WS_DLGFRAME) ? 3 : (style & WS_BORDER) ? 1 : 0;
    if ((style & WS_CAPTION) == WS_CAPTION && pt.y >= border && pt.y < border + kCaptionHeight) {
        // Each button takes 18 pixels, counted from the right border. With width 200 and border 4,
        // x from 178 on is close, and 160 to 177 is maximize.
        if ((style & WS_SYSMENU) && pt.x >= width - border - 18)
            return HTCLOSE;
        if ((style & WS_SYSMENU) && (style & WS_MAXIMIZEBOX) && pt.x >= width - border - 36)
            return HTMAXBUTTON;
        return HTCAPTION;
    }
    if (style & WS_THICKFRAME) {
        const bool left = pt.x < border, right = pt.x >= width - border;
        const bool top = pt.y < border, bottom = pt.y >= height - border;
        // Corners come first, because a corner point also passes the tests for both of its edges.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

// Drags a child window by its caption until the button comes up.
void MoveLoop(HWND hwnd, POINT start)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    HWND parent = GetParent(hwnd);
    // SetWindowPos places a child in its parent's coordinates, so the starting rectangle is
    // converted from screen coordinates once, before the drag.
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rect), 2);
    // The capture must be taken before the loop, which ends as soon as this window does not hold
    // it.
    SetCapture(hwnd);
    Send(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    RunModalLoop(nullptr, MSGF_DIALOGBOX, [&](MSG &msg) {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
            // The offset is measured from the starting point on every move, so skipped messages
            // cause no drift: a child at x = 50, dragged from 100 to 130, goes to 80.
            POINT now = msg.pt;
            SetWindowPos(hwnd, nullptr, rect.left + now.x - start.x, rect.top + now.y - start.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        }
        // Returning false ends the drag, whether the button came up or the capture went elsewhere.
        if (msg.message == WM_LBUTTONUP || msg.message == WM_CAPTURECHANGED || GetCapture() != hwnd)
            return false;
        // Other mouse messages are swallowed during the drag. The rest, such as paints and timers,
        // are dispatched here so that windows stay alive meanwhile.
        return msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST ? true : (DispatchMessageW(&msg), true);
    });
    // If another window has taken the capture, it has to keep it.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    Send(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void SetScroll(HWND hwnd, int bar, const SCROLLINFO &info, bool redraw);

} // namespace

// Tests the two private messages first, then switches on the standard ones. Window state is copied
// or changed under Lock(), and no message is sent while it is held, since a handler may come back
// here and need the lock.
LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SyncWidgetMessage()) {
        SyncWidget(hwnd);
        return 0;
    }
    // The WINDOWPOS is only read and not freed here, so it stays the sender's.
    if (message == SetWindowPosMessage() && lParam) {
        const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        return SetWindowPos(hwnd, pos->hwndInsertAfter, pos->x, pos->y, pos->cx, pos->cy, pos->flags);
    }
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        // With wParam set, lParam holds several rectangles, and the first goes in as the proposed
        // window rectangle and comes out as the client rectangle. Otherwise lParam is that single
        // rectangle.
        if (wParam) {
            auto *params = reinterpret_cast<NCCALCSIZE_PARAMS *>(lParam);
            params->rgrc[0] = DefaultNcCalcSize(hwnd, params->rgrc[0]);
        } else if (lParam) {
            auto *rect = reinterpret_cast<RECT *>(lParam);
            *rect = DefaultNcCalcSize(hwnd, *rect);
        }
        return 0;
    case WM_SETTEXT: {
        {
            Guard guard(Lock());
            Window *window = FindLocked(hwnd);
            if (!window)
                return FALSE;
            window->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        }
        // Only the window's own thread brings the widget up to date. A call from another thread
        // just stores the text.
        if (GetWindowThreadProcessId(hwnd, nullptr) == CurrentThreadId())
            SyncWidget(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        // A zero buffer size must be turned away here, or wParam - 1 below would wrap to a huge
        // count.
        if (!lParam || wParam == 0)
            return 0;
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return 0;
        auto *buffer = reinterpret_cast<LPWSTR>(lParam);
        // The buffer size includes the terminator: for "Hello" and a size of 5, n is min(5, 4) =
        // 4, and the null goes into buffer[4].
        const size_t n = std::min<size_t>(window->text.size(), wParam - 1);
        wmemcpy(buffer, window->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            Guard guard(Lock());
            Window *window = FindLocked(hwnd);
            if (!window)
                return 0;
            brush = window->cls->hbrBackground;
        }
        // Zero tells the sender that the background is still to be erased, and 1 that it has been
        // filled.
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillWindowDCRect(reinterpret_cast<HDC>(wParam), client, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the pair is still needed to validate the update region, or the
        // window would be asked to paint again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto *pos = reinterpret_cast<WINDOWPOS *>(lParam);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        // Size limits hold for top-level windows and for children with a thick frame, but not
        // while the window is maximized or minimized.
        if (pos && !(pos->flags & SWP_NOSIZE) && (!(style & WS_CHILD) || (style & WS_THICKFRAME))
            && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
            MINMAXINFO info {};
            // A procedure that does not fill in the structure leaves these defaults: practically
            // no upper limit, and a lower limit of 0.
            info.ptMaxTrackSize = { 100000, 100000 };
            Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            // std::clamp requires a low bound no greater than the high one. The inner max ensures
            // that and lets the minimum win: a minimum of 300 with a maximum of 200 gives 300.
            pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
            pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        if (!pos)
            return 0;
        RECT rect, insets;
        DWORD style;
        {
            // The message supplies only its flags; the position and style come from the window's
            // stored state.
            Guard guard(Lock());
            Window *window = FindLocked(hwnd);
            if (!window)
                return 0;
            rect = window->rect;
            insets = window->ncInsets;
            style = window->style;
        }
        // WM_MOVE carries the client area's corner: a window at x = 10 with a left inset of 4
        // reports 14.
        if (!(pos->flags & SWP_NOMOVE))
            Send(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left + insets.left, rect.top + insets.top));
        // A frame change can resize the client area while the window keeps its size, so it leads
        // to WM_SIZE as well.
        if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
            RECT client;
            GetClientRect(hwnd, &client);
            const WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                                                                : SIZE_RESTORED;
            Send(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent is asked first. A nonzero answer means it has dealt with the cursor, and the
        // child must not replace it.
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
            HWND parent = GetParent(hwnd);
            if (parent && Send(parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        if (LOWORD(lParam) == HTCLIENT) {
            HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
            if (cursor) {
                SetCursor(cursor);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        // The question climbs through the parents, and a nonzero answer from above wins over the
        // plain MA_ACTIVATE.
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
            HWND parent = GetParent(hwnd);
            if (parent)
                if (LRESULT result = Send(parent, WM_MOUSEACTIVATE, wParam, lParam))
                    return result;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
            // Back from a modal window: the focus goes where it was when it began.
            HWND saved = nullptr;
            {
                Guard guard(Lock());
                // The exchange empties the saved focus, so it is used for one activation only. A
                // window that is still disabled keeps it for later.
                if (Window *window = FindLocked(hwnd); window && !(window->style & WS_DISABLED))
                    saved = std::exchange(window->focusWhenDisabled, nullptr);
            }
            // The saved window may have been destroyed, hidden or disabled since, so it is checked
            // first. Failing that, the window takes the focus itself, unless the focus is already
            // on it or on a window inside it.
            HWND focus = GetFocus();
            if (saved && (saved == hwnd || IsChild(hwnd, saved)) && IsWindowEnabled(saved) && IsWindowVisible(saved))
                SetFocus(saved);
            else if (!focus || (focus != hwnd && !IsChild(hwnd, focus)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_NCACTIVATE: {
        {
            Guard guard(Lock());
            if (Window *window = FindLocked(hwnd))
                window->ncActive = wParam != 0;
        }
        // The new state is stored before the redraw is requested, so a repaint finds it in place.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME);
        return TRUE;
    }
    case WM_SETREDRAW: {
        Guard guard(Lock());
        // The flag is inverted: a nonzero wParam switches drawing on and stores 0. Switching it
        // back on does not invalidate anything here.
        if (Window *window = FindLocked(hwnd))
            window->redrawOff = wParam ? 0 : 1;
        return 0;
    }
    case WM_SETFONT: {
        // The widget is used after the lock is released. QPointer becomes null if the widget is
        // deleted, which the test below catches.
        QPointer<QWidget> control;
        {
            Guard guard(Lock());
            if (Window *window = FindLocked(hwnd)) {
                window->font = reinterpret_cast<HFONT>(wParam);
                if (!window->ownWidget)
                    control = window->widget;
            }
        }
        // A control backed by a Qt widget shows its text in the font given.
        const auto &bridge = GetWindowDCBridge();
        // Widgets may be touched only on the GUI thread; on another thread just the stored handle
        // changes. A null font also leaves the widget's font as it was.
        if (control && wParam && bridge.readFont && OnGuiThread()) {
            QFont font;
            if (bridge.readFont(reinterpret_cast<HFONT>(wParam), font)) {
                control->setFont(font);
                if (LOWORD(lParam))
                    control->update();
            }
        }
        return 0;
    }
    case WM_GETFONT: {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        return window ? reinterpret_cast<LRESULT>(window->font) : 0;
    }
    case WM_NCHITTEST:
        // These macros keep the sign, so points on a monitor left of or above the primary one stay
        // negative.
        return HitTest(hwnd, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    case WM_NCLBUTTONDOWN: {
        const POINT screen = { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        // The hit is asked for again by message, not taken from wParam, so a procedure with its
        // own answer to WM_NCHITTEST decides what the press does.
        const LRESULT hit = Send(hwnd, WM_NCHITTEST, 0, lParam);
        if (hit == HTCLOSE)
            Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (hit == HTMAXBUTTON)
            Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (hit == HTCAPTION && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && !IsZoomed(hwnd))
            MoveLoop(hwnd, screen);
        return 0;
    }
    // Climbs from parent to parent until a procedure handles it or a window without WS_CHILD is
    // reached.
    case WM_CONTEXTMENU:
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
            if (HWND parent = GetParent(hwnd))
                Send(parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // The button message gives client coordinates, while WM_CONTEXTMENU carries screen
        // coordinates.
        POINT pt = { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(hwnd, &pt);
        Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window when the desktop did not take the
        // key itself (a window manager without the binding, or one that let it
        // through while the focus moved); a held key closes once.
        if (wParam == VK_F4 && (lParam & (1 << 29)) && !(lParam & (1 << 30))) {
            // Bit 29 says that Alt is down, bit 30 that the key was down already. A disabled root,
            // such as one behind a modal dialog, is left open.
            HWND root = GetAncestor(hwnd, GA_ROOT);
            if (root && IsWindowEnabled(root))
                Send(root, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt and a letter no accelerator took: the top-level window's menu bar.
        if ((lParam & (1 << 29)) && wParam > L' ') {
            // The test above leaves out space and control characters. The letter travels in lParam
            // and reaches OpenMenuBarByKey through the WM_SYSCOMMAND case below.
            HWND root = GetAncestor(hwnd, GA_ROOT);
            if (root && IsWindowEnabled(root))
                Send(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system and must be masked off:
        // 0xF063 becomes 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU: OpenMenuBarByKey(hwnd, static_cast<wchar_t>(lParam)); break;
        // WM_CLOSE is sent instead of destroying the window directly, so its procedure can
        // decline.
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_SHOWWINDOW:
    case WM_GETDLGCODE:
    case WM_CHILDACTIVATE:
    default:
        return 0;
    }
}

namespace {

// Merges the fields named in fMask into bar 0 (horizontal) or 1 (vertical). The position is
// clamped again even if only the range or page changed, so it stays valid for the new values.
void SetScroll(HWND hwnd, int bar, const SCROLLINFO &info, bool redraw)
{
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window || bar < 0 || bar > 1)
            return;
        SCROLLINFO &mine = window->scroll[bar];
        if (info.fMask & SIF_RANGE) {
            mine.nMin = info.nMin;
            // A maximum below the minimum is raised to it, which leaves a range of one position.
            mine.nMax = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE)
            mine.nPage = info.nPage;
        if (info.fMask & SIF_POS)
            mine.nPos = info.nPos;
        // The position stays where the page fits in the range.
        const int range = mine.nMax - mine.nMin + 1;
        // For 0 to 99 with a page of 10, range is 100 and maxPos is 90, so position 95 becomes 90.
        // A page of 0 counts as 1, which lets the position reach 99.
        const int maxPos = mine.nMin + std::max(0, range - static_cast<int>(std::max<UINT>(mine.nPage, 1)));
        mine.nPos = std::clamp(mine.nPos, mine.nMin, std::max(mine.nMin, maxPos));
        mine.nTrackPos = mine.nPos;
    }
    if (redraw)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME);
}

} // namespace

} // namespace vn::user

using namespace vn::user;

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(hWnd, Msg, wParam, lParam);
}

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    if (nBar == SB_CTL) // a scroll bar control keeps its own
        return lpsi ? static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi))) : 0;
    if (!lpsi || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    SetScroll(hwnd, nBar, *lpsi, redraw != FALSE);
    // The position is read back because clamping may have changed the one asked for.
    return GetScrollPos(hwnd, nBar);
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    if (nBar == SB_CTL)
        return lpsi ? static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi))) : FALSE;
    if (!lpsi || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    if (!window)
        return FALSE;
    const SCROLLINFO &mine = window->scroll[nBar];
    // Only the fields named in fMask are written; the caller's other fields keep their values.
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = mine.nMin;
        lpsi->nMax = mine.nMax;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = mine.nPage;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = mine.nPos;
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = mine.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    // The old position has to be read before the call below overwrites it.
    const int old = GetScrollPos(hWnd, nBar);
    SCROLLINFO info { sizeof(info), SIF_POS, 0, 0, 0, nPos, 0 };
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO info { sizeof(info), SIF_POS, 0, 0, 0, 0, 0 };
    // A failed lookup gives 0, which callers cannot tell from a real position of 0.
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO info { sizeof(info), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0 };
    return SetScrollInfo(hWnd, nBar, &info, bRedraw) >= 0;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
    SCROLLINFO info { sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0 };
    if (!GetScrollInfo(hWnd, nBar, &info))
        return FALSE;
    // Either pointer may be null if the caller wants only one end of the range.
    if (lpMinPos)
        *lpMinPos = info.nMin;
    if (lpMaxPos)
        *lpMaxPos = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    DWORD bits = wBar == SB_HORZ ? WS_HSCROLL : wBar == SB_VERT ? WS_VSCROLL : wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
    if (!bits)
        return FALSE;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE));
    const DWORD wanted = bShow ? (style | bits) : (style & ~bits);
    if (wanted != style) {
        SetWindowLongW(hWnd, GWL_STYLE, static_cast<LONG>(wanted));
        // Changing the style bits alone does not make room for a bar. SWP_FRAMECHANGED has the
        // frame worked out again, while the other flags keep position, size, order and activation.
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

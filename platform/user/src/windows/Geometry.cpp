// Position, size, z-order and show state; coordinates and the rectangle helpers.
//
// A window's rectangle is kept in its parent's client coordinates (screen
// coordinates for a top-level window). The non-client part of a child window
// (caption, borders, scroll bars) is drawn by this layer; a top-level window's
// frame is the desktop's, and its non-client part here is its menu bar only.
#include <user/RemoteWindows.h>
#include <user/Window.h>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vn::user {

namespace {

// Zero until SetWindowPosMessage registers the message; afterwards it holds the number that later
// calls reuse.
UINT g_setWindowPosMessage = 0;

// Works from style bits alone, without a lock. DefaultNcCalcSize and AdjustWindowRectEx both use
// it, so shrinking a window rectangle and growing a client rectangle agree. A child with
// WS_CAPTION, WS_THICKFRAME and WS_EX_CLIENTEDGE gets 4 + 2 = 6 at the left, right and bottom, and
// 6 + kCaptionHeight at the top.
RECT NcInsetsFor(DWORD style, DWORD exStyle, bool menuBar)
{
    RECT insets {};
    auto add = [&insets](int n) {
        insets.left += n;
        insets.top += n;
        insets.right += n;
        insets.bottom += n;
    };
    // Without WS_CHILD the function ends here, so border, caption, edge and scroll bar styles add
    // nothing to a top-level window.
    if (!(style & WS_CHILD)) {
        if (menuBar)
            insets.top += kMenuBarHeight;
        return insets;
    }
    // Only one frame width applies, the thickest first. WS_CAPTION includes the WS_DLGFRAME bit,
    // so a captioned child without a sizing frame gets 3, not 1.
    if (style & WS_THICKFRAME)
        add(4);
    else if (style & WS_DLGFRAME)
        add(3);
    else if (style & WS_BORDER)
        add(1);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Testing for any of its bits would give a
    // caption to a child that has only a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += kCaptionHeight;
    if (exStyle & WS_EX_CLIENTEDGE)
        add(2);
    if (exStyle & WS_EX_STATICEDGE)
        add(1);
    if (style & WS_VSCROLL)
        insets.right += kScrollBarSize;
    if (style & WS_HSCROLL)
        insets.bottom += kScrollBarSize;
    return insets;
}

// Gives the usable area of the primary screen, without the space kept by desktop panels. Off the
// GUI thread, or with no screen, the answer is a fixed 1024 by 768, so the same question can have
// different answers on different threads.
RECT ScreenArea()
{
    if (OnGuiThread())
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The far edges are built from width and height because QRect::right() is left + width
            // - 1, while the right and bottom of a RECT lie just outside it.
            return { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() };
        }
    return { 0, 0, 1024, 768 };
}

// Climbs the parents together with ClientOriginLocked; callers hold the lock for the whole climb.
// With a top-level window at (100, 100) whose client area starts 20 lower, a child at (10, 10) has
// its screen origin at (110, 130). If the parent handle finds no window, the rectangle is taken as
// screen coordinates.
POINT ScreenOriginLocked(const Window &window)
{
    if (window.parent)
        if (const Window *parent = FindLocked(window.parent)) {
            POINT origin = ClientOriginLocked(*parent);
            return { origin.x + window.rect.left, origin.y + window.rect.top };
        }
    return { window.rect.left, window.rect.top };
}

// Window rectangle of a child in its parent's client coordinates, and the
// same hit test as WindowFromPoint uses.
HWND ChildAt(HWND parent, POINT clientPt, UINT skip)
{
    Guard guard(Lock());
    Window *window = FindLocked(parent);
    if (!window)
        return nullptr;
    // The list runs from the top of the z-order down, as SetWindowPos keeps it, so the first hit
    // is the child that covers the others at this point.
    for (HWND child : window->children) {
        Window *c = FindLocked(child);
        if (!c)
            continue;
        if ((skip & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((skip & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((skip & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (PtInRect(&c->rect, clientPt))
            return child;
    }
    return nullptr;
}

// Sets the style and works out the rectangle but moves nothing; ShowWindow hands target to
// SetWindowPos afterwards. target keeps its incoming value when the parent handle finds no window.
void Maximize(Window &window, RECT &target)
{
    Guard guard(Lock());
    // Only a window in its normal state has a rectangle worth restoring. Without this test, going
    // from minimized to maximized would overwrite the normal rectangle with the minimized one.
    if (!(window.style & (WS_MAXIMIZE | WS_MINIMIZE)))
        window.normalRect = window.rect;
    if (window.parent) {
        if (Window *parent = FindLocked(window.parent)) {
            RECT client = parent->ClientRect();
            // The frame lies just outside the parent's client area.
            RECT insets = window.ncInsets;
            // With a parent client area of 800 by 600 and insets of 4, 24, 4 and 4, the target is
            // (-4, -24, 804, 604), so the child's client area covers the parent's exactly. The
            // insets are those of the frame before the state change.
            target = { -insets.left, -insets.top, client.right + insets.right, client.bottom + insets.bottom };
        }
    } else {
        target = ScreenArea();
    }
    // The bit has to be set before the window is moved: SetWindowPos leaves normalRect alone only
    // while WS_MAXIMIZE or WS_MINIMIZE is on.
    window.style = (window.style & ~WS_MINIMIZE) | WS_MAXIMIZE;
}

} // namespace

// One half of the climb to the screen: ScreenOriginLocked calls back here for the parent, and the
// recursion ends at a window without one. Needs the lock held like its partner.
POINT ClientOriginLocked(const Window &window)
{
    POINT origin = ScreenOriginLocked(window);
    return { origin.x + window.ncInsets.left, origin.y + window.ncInsets.top };
}

// Asks the window itself for its client area and keeps the four differences as ncInsets. The lock
// is released around Send because the window procedure may call back into this layer or destroy
// the window; that is why the handle is looked up a second time.
void RecalcNonClient(HWND hwnd)
{
    RECT rect;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return;
        rect = window->rect;
    }
    RECT client = rect;
    // The rectangle goes in as the window's and comes back as the client's, both in the parent's
    // coordinates, so plain subtraction gives the insets.
    Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    Guard guard(Lock());
    if (Window *window = FindLocked(hwnd)) {
        // From (10, 10, 110, 60) and a returned client of (14, 34, 106, 56) the insets are 4, 24,
        // 4 and 4. A procedure that returns a client area reaching past the window gets 0 on that
        // side, not a negative inset.
        window->ncInsets = { std::max<LONG>(0, client.left - rect.left), std::max<LONG>(0, client.top - rect.top),
                             std::max<LONG>(0, rect.right - client.right),
                             std::max<LONG>(0, rect.bottom - client.bottom) };
    }
}

// Copies the styles under the lock and does the rest after releasing it. An unknown handle leaves
// both styles at zero and is therefore measured like a top-level window.
RECT DefaultNcCalcSize(HWND hwnd, const RECT &windowRect)
{
    DWORD style = 0, exStyle = 0;
    {
        Guard guard(Lock());
        if (Window *window = FindLocked(hwnd)) {
            style = window->style;
            exStyle = window->exStyle;
        }
    }
    const RECT insets = NcInsetsFor(style, exStyle, MenuHasBar(hwnd));
    RECT client = { windowRect.left + insets.left, windowRect.top + insets.top, windowRect.right - insets.right,
                    windowRect.bottom - insets.bottom };
    // A window smaller than its frame gets an empty client area instead of an inverted one: 6 wide
    // with insets of 4 gives left 4 and right 2, and right is then raised to 4.
    if (client.right < client.left)
        client.right = client.left;
    if (client.bottom < client.top)
        client.bottom = client.top;
    return client;
}

// Registers on first use. Registering the same name again yields the same number, so a repeated
// registration does no harm. The message carries a pointer to a WINDOWPOS in lParam.
UINT SetWindowPosMessage()
{
    if (!g_setWindowPosMessage)
        g_setWindowPosMessage = RegisterWindowMessageW(L"VnSetWindowPosOnOwner");
    return g_setWindowPosMessage;
}

} // namespace vn::user

using namespace vn::user;

// The other functions here that move, size, show or hide a window end up in this one. It first
// reduces the request to what really changes, lets the window amend it through
// WM_WINDOWPOSCHANGING, stores the result under the lock, then brings the insets, backing and
// widgets into line and reports with WM_WINDOWPOSCHANGED. The lock is never held while a message
// goes out.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Another thread's window moves on its own thread, where its widget lives.
    if (window->threadId != vn::user::CurrentThreadId()) {
        // pos lives on this stack, so Send must not return before the owning thread has finished
        // with it. Any nonzero reply counts as success.
        WINDOWPOS pos { hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags };
        return Send(hWnd, SetWindowPosMessage(), 0, reinterpret_cast<LPARAM>(&pos)) != 0;
    }
    WINDOWPOS pos { hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags };
    RECT old;
    DWORD oldStyle;
    {
        Guard guard(Lock());
        old = window->rect;
        oldStyle = window->style;
    }
    // Ignored values are replaced by the current ones because the rectangle is stored from pos
    // further down without looking at the flags, and because message handlers read these fields.
    if (pos.flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (pos.flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    // Negative sizes become zero before the comparison below, so that a request for -5 on a window
    // of width 0 counts as no change.
    pos.cx = std::max(0, pos.cx);
    pos.cy = std::max(0, pos.cy);
    // A move or resize to the present values is marked as none, which spares the frame calculation
    // and lets the early return below catch it.
    if (pos.x == old.left && pos.y == old.top)
        pos.flags |= SWP_NOMOVE;
    if (pos.cx == old.right - old.left && pos.cy == old.bottom - old.top)
        pos.flags |= SWP_NOSIZE;
    // Showing a visible window or hiding a hidden one is no change of state, so neither the early
    // return nor the redraw should see it as one.
    if (((pos.flags & SWP_SHOWWINDOW) && (oldStyle & WS_VISIBLE)) || ((pos.flags & SWP_HIDEWINDOW) && !(oldStyle & WS_VISIBLE)))
        pos.flags &= ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    // MoveWindow to the rectangle the window already has arrives with SWP_NOZORDER, gains the
    // other two flags above and ends here without a message. A request that may change the z-order
    // goes on even if the window is already in place.
    constexpr UINT kNothing = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if ((pos.flags & kNothing) == kNothing && !(pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
        return TRUE;

    if (!(pos.flags & SWP_NOSENDCHANGING)) {
        // The handler may edit pos in place, flags included, and may also destroy the window,
        // hence the check after it.
        Send(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!IsWindow(hWnd))
            return FALSE;
        // Clamped again because the handler may have written negative sizes.
        pos.cx = std::max(0, pos.cx);
        pos.cy = std::max(0, pos.cy);
    }
    {
        Guard guard(Lock());
        window->rect = { pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy };
        // The normal rectangle follows each move in the normal state only. Callers depend on this:
        // ShowWindow sets the maximize or minimize bit before coming here, and SetWindowPlacement
        // clears both first.
        if (!(window->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            window->normalRect = window->rect;
        if (!(pos.flags & SWP_NOZORDER)) {
            std::vector<HWND> &siblings = window->parent ? FindLocked(window->parent)->children : TopLevelListLocked();
            if (pos.hwndInsertAfter == HWND_TOPMOST)
                window->exStyle |= WS_EX_TOPMOST;
            else if (pos.hwndInsertAfter == HWND_NOTOPMOST)
                window->exStyle &= ~WS_EX_TOPMOST;
            // Taken out before a place is chosen, so the window can't appear twice, and before the
            // iterator is made, since erasing would invalidate it.
            std::erase(siblings, hWnd);
            auto it = siblings.begin();
            if (pos.hwndInsertAfter == HWND_BOTTOM) {
                it = siblings.end();
            } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST
                       || pos.hwndInsertAfter == HWND_NOTOPMOST) {
                // An ordinary top-level window stops below the leading topmost ones. Raising B in
                // [T1, T2, A, B] first leaves [T1, T2, A], then skips T1 and T2 and gives [T1, T2,
                // B, A]. Children and topmost windows go straight to the front.
                if (!window->parent && !(window->exStyle & WS_EX_TOPMOST))
                    while (it != siblings.end() && FindLocked(*it) && (FindLocked(*it)->exStyle & WS_EX_TOPMOST))
                        ++it;
            } else {
                // Any other handle names the sibling that will lie directly above this window. One
                // that is not in the list leaves the iterator at the end, so the window goes to
                // the bottom.
                it = std::find(siblings.begin(), siblings.end(), pos.hwndInsertAfter);
                if (it != siblings.end())
                    ++it;
            }
            siblings.insert(it, hWnd);
        }
        if (pos.flags & SWP_SHOWWINDOW)
            window->style |= WS_VISIBLE;
        if (pos.flags & SWP_HIDEWINDOW)
            window->style &= ~WS_VISIBLE;
    }
    // SWP_FRAMECHANGED counts as a resize because new styles can change the insets, and so the
    // client area, while the outer size stays the same.
    const bool resized = !(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED);
    RECT oldInsets {};
    {
        Guard guard(Lock());
        // Kept before RecalcNonClient replaces the insets, for the comparison that decides whether
        // the children's widgets move.
        oldInsets = window->ncInsets;
    }
    if (resized) {
        RecalcNonClient(hWnd);
        ResizeBacking(hWnd);
    }
    SyncWidget(hWnd);
    // Children sit in the client area: when its edge moves, so do their widgets.
    std::vector<HWND> children;
    {
        // The handles are copied so that SyncWidget runs without the lock. The children's own
        // rectangles need no change, being relative to the client area.
        Guard guard(Lock());
        if (window->ncInsets.left != oldInsets.left || window->ncInsets.top != oldInsets.top)
            children = window->children;
    }
    for (HWND child : children)
        SyncWidget(child);
    if (!(pos.flags & SWP_NOZORDER))
        SyncWidgetZOrder(window->parent);
    if ((pos.flags & SWP_SHOWWINDOW) && !(pos.flags & SWP_NOREDRAW))
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    if ((pos.flags & SWP_HIDEWINDOW) && window->parent == nullptr) {
        ThreadState &thread = CurrentThread();
        // Only the calling thread's own active window matters here. The first other visible
        // top-level window of the same thread takes over; if there is none, activation is left as
        // it is.
        if (thread.active == hWnd && !(pos.flags & SWP_NOACTIVATE)) {
            // Hiding the active window hands activation on.
            for (HWND other : TopLevelWindows())
                if (other != hWnd && IsWindowVisible(other)
                    && GetWindowThreadProcessId(other, nullptr) == vn::user::CurrentThreadId()) {
                    SetActiveWindow(other);
                    break;
                }
        }
    }
    // Receivers see the final flags, including the SWP_NOMOVE and SWP_NOSIZE added above, and can
    // tell from them what changed.
    Send(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// Passes through SetWindowPos with z-order and activation untouched, so the same messages and
// clamping apply.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

namespace {
// What an HDWP points to. BeginDeferWindowPos allocates it and the caller holds it until
// EndDeferWindowPos, or a failed DeferWindowPos, frees it.
struct DeferredPositions {
    std::vector<WINDOWPOS> positions;
};
}

HDWP BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *deferred = new DeferredPositions;
    // The count only reserves room; zero is accepted and more windows than announced can be added.
    deferred->positions.reserve(static_cast<size_t>(nNumWindows));
    return reinterpret_cast<HDWP>(deferred);
}

// Records a request without moving anything. After a null return the old handle must not be used
// again. A null handle passes through as null, so a chain of calls that failed early stays
// harmless up to EndDeferWindowPos, which then returns FALSE.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    if (!hWinPosInfo)
        return nullptr;
    auto *deferred = reinterpret_cast<DeferredPositions *>(hWinPosInfo);
    if (!IsWindow(hWnd)) {
        // A failed deferral frees the set, as on Windows.
        delete deferred;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window appears once in the set: a second request replaces the first completely, flags
    // included, and keeps its place in the order.
    for (auto &pos : deferred->positions)
        if (pos.hwnd == hWnd) {
            pos = { hWnd, hWndInsertAfter, x, y, cx, cy, uFlags };
            return hWinPosInfo;
        }
    deferred->positions.push_back({ hWnd, hWndInsertAfter, x, y, cx, cy, uFlags });
    return hWinPosInfo;
}

// Applies the requests one after another in the order they were recorded, each with its own
// messages. A failure turns the result to FALSE but neither stops the remaining ones nor undoes
// those already done.
BOOL EndDeferWindowPos(HDWP hWinPosInfo)
{
    if (!hWinPosInfo)
        return FALSE;
    // The set is owned from here on, so it is freed however the loop ends and the handle is dead
    // after the call.
    std::unique_ptr<DeferredPositions> deferred(reinterpret_cast<DeferredPositions *>(hWinPosInfo));
    BOOL ok = TRUE;
    for (const auto &pos : deferred->positions)
        if (!SetWindowPos(pos.hwnd, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags))
            ok = FALSE;
    return ok;
}

// Turns the command into style bits, an optional target rectangle and flags, and then makes a
// single SetWindowPos call. The result tells whether the window was visible before, not whether
// the call succeeded.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD style;
    {
        Guard guard(Lock());
        style = window->style;
    }
    const BOOL wasVisible = (style & WS_VISIBLE) != 0;
    const bool child = (style & WS_CHILD) != 0;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        // Sent while the window is still visible; the style bit falls only in the SetWindowPos
        // call that follows.
        Send(hWnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return wasVisible;
    }
    if (!wasVisible)
        Send(hWnd, WM_SHOWWINDOW, TRUE, 0);
    // Other programs of this user may look for a shown top-level window.
    if (!child && !window->messageOnly)
        PublishWindows();
    UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER;
    bool activate = !child;
    RECT target {};
    bool place = false;
    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
        Maximize(*window, target);
        place = true;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    // The braces limit the guard to this case: the lock has to be free again before SetWindowPos
    // sends its messages.
    case SW_FORCEMINIMIZE: {
        Guard guard(Lock());
        if (!(window->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            window->normalRect = window->rect;
        window->style = (window->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        // A minimized child shows as its caption at the bottom of the parent.
        if (child)
            if (Window *parent = FindLocked(window->parent)) {
                const RECT client = parent->ClientRect();
                // The spot is 160 wide and kCaptionHeight + 6 high, flush with the lower left
                // corner of the parent's client area.
                target = { 0, client.bottom - kCaptionHeight - 6, 160, client.bottom };
            }
        // A top-level window keeps its rectangle in this layer; the desktop does the minimizing
        // through the widget at the end of the function.
        if (!child)
            target = window->rect;
        place = true;
        // Of the four minimizing commands only SW_SHOWMINIMIZED leaves a top-level window active.
        activate = activate && nCmdShow == SW_SHOWMINIMIZED;
        break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
        Guard guard(Lock());
        // A window in neither state has nothing to restore, so place stays false and the window is
        // just shown where it is.
        if (window->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
            window->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            target = window->normalRect;
            place = true;
        }
        break;
    }
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        activate = false;
        break;
    default:
        break;
    }
    if (!activate)
        flags |= SWP_NOACTIVATE;
    if (place) {
        // The changed state may need a new frame even if the rectangle is equal, and the flag also
        // keeps SetWindowPos from returning early.
        flags |= SWP_FRAMECHANGED;
        SetWindowPos(hWnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                     flags);
    } else {
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
    }
    // Handlers run during SetWindowPos may have destroyed the window.
    if (activate && IsWindow(hWnd))
        SetActiveWindow(hWnd);
    // Widgets may be touched on the GUI thread only. isWindow() leaves out child widgets, whose
    // minimized look was set through their rectangle above.
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hWnd); widget && widget->isWindow()) {
            if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)
                widget->showMinimized();
        }
    return wasVisible;
}

// rcNormalPosition stays the restore rectangle while the window is maximized or minimized, because
// normalRect is frozen then. The state bits are tested before visibility, so a hidden maximized
// window reports SW_SHOWMAXIMIZED, not SW_HIDE.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT *lpwndpl)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpwndpl)
        return FALSE;
    lpwndpl->flags = 0;
    lpwndpl->showCmd = (window->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (window->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                       : SW_HIDE;
    lpwndpl->ptMinPosition = { -1, -1 };
    lpwndpl->ptMaxPosition = { -1, -1 };
    lpwndpl->rcNormalPosition = window->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT *lpwndpl)
{
    if (!lpwndpl || !IsWindow(hWnd))
        return FALSE;
    const RECT &r = lpwndpl->rcNormalPosition;
    {
        auto window = Find(hWnd);
        Guard guard(Lock());
        // Both bits go first so that the SetWindowPos below stores the given rectangle as
        // normalRect. With SW_SHOWMAXIMIZED, ShowWindow then saves that same rectangle again and
        // enlarges the window, and a later restore returns to it.
        window->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A visible window asked for SW_SHOWNORMAL already has its place and state; any other
    // combination needs ShowWindow.
    if (lpwndpl->showCmd != SW_SHOWNORMAL || !IsWindowVisible(hWnd))
        ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the corner needs the climb through the parents; width and height are the same in both
    // coordinate systems.
    const POINT origin = ScreenOriginLocked(*window);
    *lpRect = { origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                origin.y + window->rect.bottom - window->rect.top };
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = window->ClientRect();
    return TRUE;
}

// Reverses DefaultNcCalcSize for windows large enough to hold their frame. With WS_CHILD and
// WS_BORDER, (0, 0, 100, 50) becomes (-1, -1, 101, 51). Without WS_CHILD only bMenu has an effect.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect)
        return FALSE;
    const RECT insets = NcInsetsFor(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) { return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0); }

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    const POINT origin = ClientOriginLocked(*window);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    const POINT origin = ClientOriginLocked(*window);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

// All points shift by the same amount, the difference of the two client origins. A null handle
// stands for the screen and keeps its origin at (0, 0). Both handles are checked before any point
// is touched, so a failure leaves the array unchanged.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    POINT from {}, to {};
    {
        Guard guard(Lock());
        if (hWndFrom) {
            Window *window = FindLocked(hWndFrom);
            if (!window) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            from = ClientOriginLocked(*window);
        }
        if (hWndTo) {
            Window *window = FindLocked(hWndTo);
            if (!window) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            to = ClientOriginLocked(*window);
        }
    }
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // Two windows with the same origin give a result of 0, just like a failure; the cleared error
    // code lets the caller tell them apart.
    SetLastError(0);
    // The horizontal shift sits in the low word and the vertical one in the high word, each cut to
    // 16 bits; the points themselves got the full values.
    return MAKELONG(static_cast<short>(dx), static_cast<short>(dy));
}

// Finds the top-level window under the point, then goes down one child level at a time until no
// child contains it. Hidden, disabled and transparent children are passed over, so a point on a
// disabled child falls to a sibling beneath it or to the parent.
HWND WindowFromPoint(POINT Point)
{
    for (HWND top : TopLevelWindows()) {
        RECT rect;
        if (!IsWindowVisible(top) || !GetWindowRect(top, &rect) || !PtInRect(&rect, Point))
            continue;
        HWND found = top;
        for (;;) {
            POINT client = Point;
            ScreenToClient(found, &client);
            HWND child = ChildAt(found, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
            if (!child)
                break;
            found = child;
        }
        // The first top-level window that contains the point decides; those behind it are not
        // tried.
        return found;
    }
    return nullptr;
}

// Looks one level deep and expects pt in client coordinates. Children are tried before the client
// rectangle, so a child reaching past the parent's edge is still found there; the parent itself
// answers only inside its client area.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    RECT client;
    if (!GetClientRect(hwnd, &client))
        return nullptr;
    if (HWND child = ChildAt(hwnd, pt, flags))
        return child;
    return PtInRect(&client, pt) ? hwnd : nullptr;
}

// CWP_ALL is zero, so hidden, disabled and transparent children are found too.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) { return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL); }

// The frame numbers repeat those in NcInsetsFor: 1 for a border, 3 for a dialog frame, 4 for a
// sizing frame and 2 for an edge. Change them together, or programs that compute layouts from
// metrics will disagree with the real insets.
int GetSystemMetrics(int nIndex)
{
    const RECT screen = ScreenArea();
    switch (nIndex) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: case SM_CXVIRTUALSCREEN: return screen.right;
    case SM_CYSCREEN: case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: case SM_CYVIRTUALSCREEN: return screen.bottom;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB:
        return kScrollBarSize;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CYSMCAPTION: return kCaptionHeight - 4;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 15;
    case SM_CYMENU: return kMenuBarHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXSIZE: case SM_CYSIZE: return kCaptionHeight - 2;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return 1;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Rectangles

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc)
        return FALSE;
    *lprc = { xLeft, yTop, xRight, yBottom };
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT *lprcSrc)
{
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

// Negative amounts shrink and nothing is clamped: (0, 0, 10, 10) with dx -6 ends with left 6 and
// right 4, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// A null pointer and an inverted rectangle both count as empty.
BOOL IsRectEmpty(const RECT *lprc) { return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

// Compares coordinates, so two empty rectangles in different places are not equal.
BOOL EqualRect(const RECT *a, const RECT *b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top belong to the rectangle, right and bottom do not: (0, 0, 10, 10) holds (9, 9) but
// not (10, 9). Adjacent windows therefore never both claim a point on their shared edge.
BOOL PtInRect(const RECT *lprc, POINT pt)
{
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT *a, const RECT *b)
{
    if (!lprcDst || !a || !b)
        return FALSE;
    // Built in a local so that lprcDst may be the same rectangle as a or b. (0, 0, 10, 10) and (5,
    // 5, 20, 20) give (5, 5, 10, 10); rectangles that merely touch give an empty result and FALSE.
    RECT r = { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
               std::min(a->bottom, b->bottom) };
    if (IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT *a, const RECT *b)
{
    if (!lprcDst || !a || !b)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // An empty rectangle is left out of the union; otherwise one at (0, 0, 0, 0) would stretch the
    // result to the origin.
    if (IsRectEmpty(a)) {
        *lprcDst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *lprcDst = *a;
        return TRUE;
    }
    *lprcDst = { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom) };
    return TRUE;
}

// Taking (6, 0, 20, 10) from (0, 0, 10, 10) gives an overlap of (6, 0, 10, 10), which spans the
// full height and touches the right side, so (0, 0, 6, 10) remains. An overlap in a corner or in
// the middle leaves a as it was.
BOOL SubtractRect(LPRECT lprcDst, const RECT *a, const RECT *b)
{
    if (!lprcDst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT overlap;
    if (IntersectRect(&overlap, a, b)) {
        // Only a side cut off whole leaves a rectangle.
        if (overlap.top == r.top && overlap.bottom == r.bottom) {
            // If b covers a entirely, this branch moves left onto right, and the empty check below
            // turns that into a zeroed result and FALSE.
            if (overlap.left == r.left)
                r.left = overlap.right;
            else if (overlap.right == r.right)
                r.right = overlap.left;
        } else if (overlap.left == r.left && overlap.right == r.right) {
            if (overlap.top == r.top)
                r.top = overlap.bottom;
            else if (overlap.bottom == r.bottom)
                r.bottom = overlap.top;
        }
    }
    if (IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

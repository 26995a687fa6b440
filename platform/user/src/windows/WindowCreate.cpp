// Creating and destroying windows, window data and relations.
#include <user/RemoteWindows.h>
#include <user/Window.h>
#include <win32/MessageQueue.h>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace vn::user {

namespace {

int g_nextDefaultPos = 0;

// Where a CW_USEDEFAULT top-level window goes: a cascade from the corner.
void DefaultPlacement(int &x, int &y, int &cx, int &cy, bool defaultSize)
{
    // The cascade repeats after eight windows: the first goes to 40,40, the second to 64,64, the
    // eighth to 208,208 and the ninth to 40,40 again. A default x replaces y too, so the caller's
    // y counts only beside an explicit x.
    if (x == CW_USEDEFAULT) {
        x = 40 + (g_nextDefaultPos % 8) * 24;
        y = 40 + (g_nextDefaultPos % 8) * 24;
        ++g_nextDefaultPos;
    }
    // A default width replaces the height as well, whatever the caller gave for it.
    if (defaultSize || cx == CW_USEDEFAULT) {
        cx = 800;
        cy = 600;
    }
}

// WM_DESTROY goes from the top down, so a parent hears of it while its children still exist.
void SendDestroyTree(HWND hwnd)
{
    Send(hwnd, WM_DESTROY, 0, 0);
    // Copied after the window's own handler ran, so children it destroyed are not visited, and
    // sent to without the lock, since handlers may change the list.
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        if (Window *window = FindLocked(hwnd))
            children = window->children;
    }
    for (HWND child : children)
        SendDestroyTree(child);
}

// Works from the bottom up, the reverse of SendDestroyTree: a window gets WM_NCDESTROY after its
// children are gone. Its record is removed last, so the handle still works inside that message.
void FinishTree(HWND hwnd)
{
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        if (Window *window = FindLocked(hwnd))
            children = window->children;
    }
    for (HWND child : children)
        FinishTree(child);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    ForgetWindowInput(hwnd);
    KillWindowTimers(hwnd);
    RemoveWindow(hwnd);
}

// Sets the flag that makes a nested DestroyWindow return at once, and collects the tree with each
// parent ahead of its descendants, so the first entry is the window being destroyed. The recursion
// takes the lock again while holding it, so Lock() has to stay recursive.
void MarkDestroying(HWND hwnd, std::vector<HWND> &all)
{
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    if (!window)
        return;
    window->destroying = true;
    all.push_back(hwnd);
    for (HWND child : window->children)
        MarkDestroying(child, all);
}

} // namespace

} // namespace vn::user

using namespace vn::user;

// Adds the record first, then lets hooks and the window procedure take part: WM_GETMINMAXINFO,
// WM_NCCREATE, the widget and backing, WM_CREATE, WM_SIZE, WM_MOVE and last the showing. Programs
// rely on this order. Handlers may destroy the window at several of these points, which is why the
// handle is looked up again instead of trusting the record.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    EnsureInitialized();
    // A thread with a window has a queue at once: others may post or send
    // to the window before the thread first looks at its queue.
    vn::win32::MessageQueue::Current();
    auto cls = FindClass(lpClassName, hInstance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    // HWND_MESSAGE is a marker and not a window, so it is noted and cleared before the parent
    // checks, which would refuse it.
    const bool messageOnly = hWndParent == HWND_MESSAGE;
    if (messageOnly)
        hWndParent = nullptr;
    const bool child = (dwStyle & WS_CHILD) != 0;
    // A null parent fails here too, since IsWindow is false for null.
    if (child && !IsWindow(hWndParent)) {
        SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    if (!child && hWndParent && !IsWindow(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }

    auto window = std::make_shared<Window>();
    window->threadId = vn::user::CurrentThreadId();
    window->cls = cls;
    window->proc = cls->proc;
    window->exStyle = dwExStyle;
    // The record starts hidden even when the caller asks for a visible window; ShowWindow at the
    // end does the showing, after the creation messages. The CREATESTRUCT still carries the style
    // as asked for.
    window->style = dwStyle & ~WS_VISIBLE;
    if (!child && !(dwStyle & WS_POPUP)) {
        // Overlapped windows always have a caption and clip their siblings.
        window->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    window->text = lpWindowName ? lpWindowName : L"";
    window->hInstance = hInstance;
    // Zeroed, so reading extra bytes before the first write gives 0.
    window->extra.assign(static_cast<size_t>(cls->cbWndExtra), 0);
    window->messageOnly = messageOnly;
    // For a child the menu argument is its control id, as GetDlgItem and WM_PARENTNOTIFY use it;
    // for other windows it is a real menu handle.
    if (child) {
        window->parent = hWndParent;
        window->id = reinterpret_cast<UINT_PTR>(hMenu);
        if (X == CW_USEDEFAULT)
            X = Y = 0;
        if (nWidth == CW_USEDEFAULT)
            nWidth = nHeight = 0;
    } else {
        // An owner is always a root window: naming a button as the parent of a popup makes the
        // button's top-level window the owner.
        window->owner = hWndParent ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
        window->menu = hMenu;
        if (!messageOnly)
            DefaultPlacement(X, Y, nWidth, nHeight, nWidth == CW_USEDEFAULT);
        else if (X == CW_USEDEFAULT || nWidth == CW_USEDEFAULT)
            X = Y = nWidth = nHeight = 0;
    }
    // Negative sizes become empty: X 10 with width -5 gives left 10 and right 10. A child's
    // rectangle counts from its parent's client area, and SyncWidget adds the parent's insets when
    // it places the widget.
    window->rect = { X, Y, X + std::max(0, nWidth), Y + std::max(0, nHeight) };
    window->normalRect = window->rect;
    window->scroll[0].nMax = window->scroll[1].nMax = 100;

    // From here on the handle can be found by others, so a failure has to undo the window through
    // DestroyWindow instead of just dropping the record.
    HWND hwnd = AddWindow(window);
    {
        Guard guard(Lock());
        if (child) {
            // A new child goes below its siblings: walking the children from
            // the top (GW_CHILD, GW_HWNDNEXT) follows creation order, which
            // is the tab order programs rely on.
            FindLocked(hWndParent)->children.push_back(hwnd);
        } else if (!messageOnly) {
            // The front of the list is the top of the stacking order. With two topmost windows
            // ahead of A, a normal window goes in at index 2, just above A, while a topmost one
            // goes in at index 0. A message-only window enters neither this list nor a parent's.
            auto &list = TopLevelListLocked();
            // Topmost windows stay above the rest.
            auto it = list.begin();
            if (!(dwExStyle & WS_EX_TOPMOST))
                while (it != list.end() && FindLocked(*it) && (FindLocked(*it)->exStyle & WS_EX_TOPMOST))
                    ++it;
            list.insert(it, hwnd);
        }
    }

    // Carries the position and size after defaults were worked out, so handlers do not see
    // CW_USEDEFAULT here. It lives on this stack frame and is valid only during the messages that
    // pass it.
    CREATESTRUCTW cs {};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = X;
    cs.y = Y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;

    // The hook gets a pointer to the same structure that WM_NCCREATE and WM_CREATE pass on, so
    // fields it edits reach the window procedure.
    CBT_CREATEWNDW cbt { &cs, HWND_TOP };
    auto fail = [hwnd] {
        DestroyWindow(hwnd);
        return static_cast<HWND>(nullptr);
    };
    // The layer's own hidden windows (made while starting the user interface,
    // perhaps inside another window's creation) are no business of the hooks:
    // a framework hook armed for the program's window must not take them.
    const bool layerOwn = messageOnly && cls->system;
    if (!layerOwn && CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) != 0)
        return fail();
    // The hook may have let the creation pass and still destroyed the window.
    if (!IsWindow(hwnd))
        return nullptr;

    // Comes before WM_NCCREATE, so a window procedure that sets up its state in WM_NCCREATE must
    // cope with this message earlier. Children without a sizing border do not get it.
    if (!child || (dwStyle & WS_THICKFRAME)) {
        MINMAXINFO info {};
        info.ptMaxTrackSize = { 100000, 100000 };
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    }
    // Zero from the handler cancels the creation.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail();
    {
        // Looked up again, since the handler may have removed the record.
        Guard guard(Lock());
        if (Window *w = FindLocked(hwnd))
            w->created = true;
    }
    // The insets are needed before the widget is made, as painting and the placing of child
    // widgets read them.
    RecalcNonClient(hwnd);
    // Message-only windows get no widget. If no GUI application can be had, the window still goes
    // through the rest of its creation without one.
    if (!messageOnly && EnsureGuiApplication()) {
        CreateWidget(hwnd);
        // Qt puts a new child widget above its siblings, but the record was appended at the
        // bottom; lowering it keeps both orders the same.
        if (child)
            if (QWidget *widget = WidgetOf(hwnd))
                widget->lower();
    }
    ResizeBacking(hwnd);
    // Only -1 cancels here, while WM_NCCREATE cancels with 0.
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail();
    if (!IsWindow(hwnd))
        return nullptr;
    // WM_SIZE carries the client size, without the non-client part.
    RECT client {};
    GetClientRect(hwnd, &client);
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    {
        // WM_MOVE carries the client area's corner: a left edge of 40 with a left inset of 4 gives
        // 44.
        POINT origin {};
        {
            Guard guard(Lock());
            if (Window *w = FindLocked(hwnd))
                origin = { w->rect.left + w->ncInsets.left, w->rect.top + w->ncInsets.top };
        }
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // The low word names the event and the high word holds the child's id.
    if (child && !(dwExStyle & WS_EX_NOPARENTNOTIFY))
        Send(hWndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, reinterpret_cast<UINT_PTR>(hMenu)),
             reinterpret_cast<LPARAM>(hwnd));
    // Tests the caller's style, because WS_VISIBLE was taken out of the record's. Maximized wins
    // if both state bits are set, and a child is shown without being activated.
    if (dwStyle & WS_VISIBLE) {
        if (dwStyle & WS_MAXIMIZE)
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        else if (dwStyle & WS_MINIMIZE)
            ShowWindow(hwnd, SW_SHOWMINIMIZED);
        else
            ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    }
    // Showing sends messages too, so the window may be gone by now.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Only the thread that made the window may destroy it. Owned windows go first, then the tree is
// marked and hidden, capture, focus and activation are given up, the destroy messages go out, and
// at last another window is activated.
BOOL DestroyWindow(HWND hWnd)
{
    // This shared pointer keeps the record alive after FinishTree removes it, so the owner can
    // still be read at the end.
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->threadId != vn::user::CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A handler that calls DestroyWindow again on a window already going down gets success and
    // nothing is done twice.
    if (window->destroying)
        return TRUE;
    // A hook that returns nonzero vetoes the destruction, before anything has changed.
    if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0) != 0)
        return FALSE;

    // Owned windows go first, as on Windows.
    if (!window->parent) {
        // Each handle is looked up again, as destroying one owned window may have taken others
        // with it.
        for (HWND other : TopLevelWindows()) {
            auto owned = Find(other);
            if (owned && owned->owner == hWnd && !owned->destroying)
                DestroyWindow(other);
        }
    }
    // Read before the tree is hidden. Marking comes before hiding, so that a handler run by the
    // hiding cannot start a second destruction of the same tree.
    const bool wasVisible = IsWindowVisible(hWnd);
    std::vector<HWND> all;
    MarkDestroying(hWnd, all);
    if (wasVisible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ThreadState &thread = CurrentThread();
    // Tells whether a handle belongs to the tree as it was when marked; null never does.
    auto inTree = [&all](HWND h) { return h && std::find(all.begin(), all.end(), h) != all.end(); };
    if (inTree(thread.capture))
        ReleaseCapture();
    // Focus anywhere in the tree counts, a grandchild's included. It passes to the parent only if
    // that still exists and is not being destroyed itself; for a top-level window it is just
    // cleared.
    if (inTree(thread.focus)) {
        HWND parent = window->parent;
        thread.focus = nullptr;
        Send(all.front(), WM_KILLFOCUS, 0, 0);
        if (parent && IsWindow(parent) && !inTree(parent))
            SetFocus(parent);
    }
    // Remembered for the end: the next window is activated only after this one is completely gone.
    const bool wasActive = thread.active == hWnd;
    if (wasActive) {
        Send(hWnd, WM_NCACTIVATE, FALSE, 0);
        Send(hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        thread.active = nullptr;
    }

    // Sent ahead of WM_DESTROY, so the parent can still use the child's handle.
    if (window->parent && !(window->exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(window->parent))
        Send(window->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, window->id), reinterpret_cast<LPARAM>(hWnd));

    // Three passes in a fixed order: WM_DESTROY while all records and widgets exist, then the
    // widgets, then WM_NCDESTROY with the removal of the records. One DestroyWidget call serves
    // the whole tree, since child widgets go with their parent's.
    SendDestroyTree(hWnd);
    // Read after the WM_DESTROY handlers, so a menu they put in or took out of the record counts,
    // and before the records go.
    HMENU menu = window->parent ? nullptr : window->menu;
    DestroyWidget(hWnd);
    FinishTree(hWnd);
    // The menu bar of a window goes with it.
    if (menu)
        DestroyMenu(menu);

    // The owner comes first, so closing a dialog returns to its window; otherwise the first
    // visible top-level window of this thread is taken.
    if (wasActive) {
        HWND next = window->owner && IsWindow(window->owner) ? window->owner : nullptr;
        if (!next)
            for (HWND other : TopLevelWindows())
                if (IsWindowVisible(other) && GetWindowThreadProcessId(other, nullptr) == vn::user::CurrentThreadId()) {
                    next = other;
                    break;
                }
        if (next)
            SetActiveWindow(next);
    }
    return TRUE;
}

// Local records are tried first, and the lock is released before other processes' windows are
// looked up.
BOOL IsWindow(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    {
        Guard guard(Lock());
        if (FindLocked(hWnd) != nullptr)
            return TRUE;
    }
    return RemoteWindowExists(hWnd);
}

// The climb ends at the first window without WS_CHILD, so an owned popup is not a child of its
// owner, and a window is not a child of itself.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    while (window && (window->style & WS_CHILD)) {
        if (window->parent == hWndParent)
            return TRUE;
        window = FindLocked(window->parent);
    }
    return FALSE;
}

// A hidden ancestor hides the window even if its own style has WS_VISIBLE. Owners do not count,
// and a handle without a local record gives FALSE.
BOOL IsWindowVisible(HWND hWnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return FALSE;
    for (; window; window = FindLocked(window->parent))
        if (!(window->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

// Looks at the window's own style alone; a disabled parent does not make its children report
// disabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    return window && !(window->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_STYLE) & WS_MAXIMIZE) != 0; }

// Works for windows of other processes too, through RemoteWindowOwner. Zero with
// ERROR_INVALID_WINDOW_HANDLE means neither side knows the handle.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        DWORD threadId = 0;
        if (RemoteWindowOwner(hWnd, lpdwProcessId, &threadId))
            return threadId;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(getpid());
    return window->threadId;
}

// ---------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // An index of zero or more is a byte offset into the extra bytes, while the named fields have
    // negative indexes.
    if (nIndex >= 0) {
        // The whole value must fit: with 8 extra bytes and an 8-byte LONG_PTR, offset 0 is
        // accepted, but offset 4 would end at 12 and is refused.
        if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > window->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        LONG_PTR value;
        // Copied bytewise, as the offset need not be aligned for a LONG_PTR.
        memcpy(&value, window->extra.data() + nIndex, sizeof(value));
        return value;
    }
    switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->hInstance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(window->id);
    // Goes through LONG, so the top bit extends the sign: a style of 0x80000000 comes back
    // negative. Callers should test bits and not compare the whole value with an unsigned one.
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Styles take their own path because the window is told before and after the change, and
    // messages must be sent without the lock held.
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
        DWORD oldValue;
        {
            Guard guard(Lock());
            oldValue = nIndex == GWL_STYLE ? window->style : window->exStyle;
        }
        // The handler of WM_STYLECHANGING may edit styleNew; what it leaves there is stored, not
        // the caller's value.
        STYLESTRUCT change { oldValue, static_cast<DWORD>(dwNewLong) };
        Send(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&change));
        {
            Guard guard(Lock());
            (nIndex == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
        }
        Send(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&change));
        // Brings the widget into line with the visible and disabled bits.
        if (window->threadId == vn::user::CurrentThreadId())
            SyncWidget(hWnd);
        return static_cast<LONG>(oldValue);
    }
    // No messages go out from here on, so the lock can be held to the end.
    Guard guard(Lock());
    LONG_PTR old = 0;
    if (nIndex >= 0) {
        if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > window->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        memcpy(&old, window->extra.data() + nIndex, sizeof(old));
        memcpy(window->extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
        return old;
    }
    switch (nIndex) {
    // The old procedure is returned so that a subclassing caller can pass messages on to it.
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(window->hInstance);
        window->hInstance = reinterpret_cast<HINSTANCE>(dwNewLong);
        return old;
    case GWLP_HWNDPARENT:
        // Changes the owner of a top-level window, as on Windows.
        old = reinterpret_cast<LONG_PTR>(window->owner);
        if (!window->parent)
            window->owner = reinterpret_cast<HWND>(dwNewLong);
        return old;
    case GWLP_ID:
        old = static_cast<LONG_PTR>(window->id);
        window->id = static_cast<UINT_PTR>(dwNewLong);
        return old;
    case GWLP_USERDATA:
        old = window->userData;
        window->userData = dwNewLong;
        return old;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Cuts the value down to a LONG, so pointers and handles should be read with GetWindowLongPtrW.
LONG GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); }

// Searches direct children only, from the top; if two share an id, the upper one is found.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Guard guard(Lock());
    Window *window = FindLocked(hDlg);
    if (!window)
        return nullptr;
    for (HWND child : window->children)
        if (Window *c = FindLocked(child); c && static_cast<int>(c->id) == nIDDlgItem)
            return child;
    return nullptr;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // Terminated before the window is asked, so the caller has a valid empty string even if the
    // handle is bad.
    lpString[0] = 0;
    if (!IsWindow(hWnd))
        return 0;
    return static_cast<int>(Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd)
{
    return IsWindow(hWnd) ? static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window procedure does the storing, so a control can keep its text its own way. Null
    // counts as empty text.
    return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : L"")) != 0;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpString)
        return FALSE;
    // A name given as an integer becomes text: 5 is stored under "#5", the same key as the string
    // "#5". Setting a name again replaces its value. Lookup and removal must build the key in the
    // same way.
    window->props[IS_INTRESOURCE(lpString) ? std::wstring(L"#") + std::to_wstring(reinterpret_cast<UINT_PTR>(lpString))
                                           : std::wstring(lpString)] = hData;
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpString)
        return nullptr;
    auto it = window->props.find(IS_INTRESOURCE(lpString)
                                     ? std::wstring(L"#") + std::to_wstring(reinterpret_cast<UINT_PTR>(lpString))
                                     : std::wstring(lpString));
    // Null means either no such property or one stored as null.
    return it == window->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || !lpString)
        return nullptr;
    auto it = window->props.find(IS_INTRESOURCE(lpString)
                                     ? std::wstring(L"#") + std::to_wstring(reinterpret_cast<UINT_PTR>(lpString))
                                     : std::wstring(lpString));
    if (it == window->props.end())
        return nullptr;
    // Only the entry is dropped; whatever the handle refers to is left to the caller.
    HANDLE data = it->second;
    window->props.erase(it);
    return data;
}

// ---------------------------------------------------------------------------
// Relations

HWND GetParent(HWND hWnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return nullptr;
    // The style decides, not the fields: an owned window with neither WS_CHILD nor WS_POPUP
    // reports null although it has an owner.
    if (window->style & WS_CHILD)
        return window->parent;
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

// Moves the record between sibling lists and rebuilds the widget. A null new parent makes the
// window top-level. The style is left alone, so a caller who wants WS_CHILD changed must do that
// separately.
HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    HWND old = nullptr;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hWndChild);
        if (!window || (hWndNewParent && !FindLocked(hWndNewParent))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A window cannot become its own descendant.
        for (Window *p = FindLocked(hWndNewParent); p; p = FindLocked(p->parent))
            if (p == window) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        // Leaving the old list, changing the parent and joining the new list happen under one
        // lock, so other threads never find the window in both lists or in none.
        old = window->parent;
        if (Window *oldParent = FindLocked(old))
            std::erase(oldParent->children, hWndChild);
        else
            std::erase(TopLevelListLocked(), hWndChild);
        {
            // The parent field is written under a second lock as well, taken inside the first.
            // Code that needs both must keep this order or risk a deadlock.
            std::lock_guard hierarchy(HierarchyLock());
            window->parent = hWndNewParent;
        }
        // A moved window goes on top of its new siblings, unlike a newly created child, which goes
        // to the bottom.
        if (Window *newParent = FindLocked(hWndNewParent))
            newParent->children.insert(newParent->children.begin(), hWndChild);
        else
            TopLevelListLocked().insert(TopLevelListLocked().begin(), hWndChild);
    }
    if (Window *w = Find(hWndChild).get(); w && w->widget) {
        // Qt reparents the widget; the record's coordinates stay as they were.
        DestroyWidget(hWndChild);
        // Made afresh from the record, since the window flags depend on having a parent; the
        // children's widgets are made again along with it.
        CreateWidget(hWndChild);
    }
    // Also null for a window that was top-level, so only the last error tells that from a failure.
    return old;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags)
{
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    if (!window)
        return nullptr;
    // For a button in a dialog owned by a main window, GA_PARENT and GA_ROOT give the dialog and
    // GA_ROOTOWNER gives the main window: it climbs the parents, steps to the owner and starts
    // again until no owner is left.
    switch (gaFlags) {
    case GA_PARENT:
        return window->parent;
    case GA_ROOT:
        while (window->parent && FindLocked(window->parent))
            window = FindLocked(window->parent);
        return window->handle;
    case GA_ROOTOWNER:
        for (;;) {
            while (window->parent && FindLocked(window->parent))
                window = FindLocked(window->parent);
            if (!window->owner || !FindLocked(window->owner))
                return window->handle;
            window = FindLocked(window->owner);
        }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return nullptr;
    if (uCmd == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (uCmd == GW_OWNER)
        return window->parent ? nullptr : window->owner;
    // A reference into the live list, valid only while the lock is held.
    const std::vector<HWND> &siblings = window->parent ? FindLocked(window->parent)->children : TopLevelListLocked();
    if (siblings.empty())
        return nullptr;
    // A message-only window is in no list, so the search may end without a match; next and
    // previous then give null.
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    if (!hWnd) {
        auto list = TopLevelWindows();
        return list.empty() ? nullptr : list.front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetNextWindow(HWND hWnd, UINT wCmd) { return GetWindow(hWnd, wCmd); }

// The desktop has no record, so null stands for it; GetTopWindow and FindWindowExW take null as
// the list of top-level windows.
HWND GetDesktopWindow() { return nullptr; }

// Gives the active window only if hWnd owns it directly; otherwise hWnd itself comes back, even
// when it has other popups.
HWND GetLastActivePopup(HWND hWnd)
{
    HWND active = GetActiveWindow();
    if (active) {
        Guard guard(Lock());
        Window *window = FindLocked(active);
        if (window && window->owner == hWnd)
            return active;
    }
    return hWnd;
}

// Goes depth first, each child ahead of its own descendants. The callback runs on a copy of the
// list and without the lock, so it may create or destroy windows; a FALSE from it ends the whole
// walk.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hWndParent);
        if (!window)
            return FALSE;
        children = window->children;
    }
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        if (!lpEnumFunc(child, lParam))
            return FALSE;
        if (!EnumChildWindows(child, lpEnumFunc, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    for (HWND hwnd : TopLevelWindows())
        if (GetWindowThreadProcessId(hwnd, nullptr) == dwThreadId && !lpfn(hwnd, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    // Checked before each call, since an earlier callback may have destroyed the window.
    for (HWND hwnd : TopLevelWindows())
        if (IsWindow(hwnd) && !lpEnumFunc(hwnd, lParam))
            return FALSE;
    // Then the top-level windows of this user's other processes.
    return EnumRemoteWindows([&](HWND hwnd) { return lpEnumFunc(hwnd, lParam) != FALSE; }) ? TRUE : FALSE;
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow)
{
    std::vector<HWND> list;
    if (hWndParent) {
        Guard guard(Lock());
        Window *parent = FindLocked(hWndParent);
        if (!parent)
            return nullptr;
        list = parent->children;
    } else {
        list = TopLevelWindows();
    }
    // The search starts just below hWndChildAfter, so passing the last result back in walks
    // through all matches. A handle that is not in the list gives null.
    auto it = list.begin();
    if (hWndChildAfter) {
        it = std::find(list.begin(), list.end(), hWndChildAfter);
        if (it == list.end())
            return nullptr;
        ++it;
    }
    // An unknown class cannot match, so the search ends early instead of ignoring the class.
    auto cls = lpszClass ? FindClass(lpszClass, nullptr) : nullptr;
    if (lpszClass && !cls)
        return nullptr;
    Guard guard(Lock());
    for (; it != list.end(); ++it) {
        Window *window = FindLocked(*it);
        // Classes are compared by name, so windows match even if their class record is a different
        // one of the same name.
        if (!window || (cls && window->cls->name != cls->name))
            continue;
        // Compared exactly with the text in the record; the window is not asked by message, which
        // keeps the loop safe to run under the lock.
        if (lpszWindow && window->text != lpszWindow)
            continue;
        return *it;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The framework's window procedure, creation hook and handle maps.
#include "WndState.h"
#include "afxpriv.h"
#include <cstdio>

namespace mfcwnd {

namespace {

// Binds native windows to CWnd objects and routes their messages to them. A creator calls
// AfxHookWindowCreate, creates the window, then calls AfxUnhookWindowCreate; in between, the CBT
// hook attaches the waiting object and installs AfxWndProc as the window's procedure. From then on
// AfxWndProc finds the object in the process-wide permanent map and AfxCallWndProc runs its
// WindowProc. Hook handle, waiting object, current message and temporary wrappers are kept per
// thread. Helpers register window classes, discard temporary wrappers and move windows during
// layout.
struct PermanentMap {
    std::mutex mutex;
    std::unordered_map<HWND, CWnd *> windows;
};

PermanentMap &Permanent()
{
    // Allocated once and never deleted, so code that runs during process exit can still look up
    // windows.
    static PermanentMap *map = new PermanentMap;
    return *map;
}

thread_local ThreadState t_state;

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadState &state = State();
    if (code != HCBT_CREATEWND || !state.pWndInit)
        return CallNextHookEx(state.hHookCbt, code, wParam, lParam);
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    CWnd *pWndInit = state.pWndInit;
    // Cleared before Attach, so a window created from within the calls below is not bound to the
    // same object.
    state.pWndInit = nullptr;
    pWndInit->Attach(hWnd);
    pWndInit->PreSubclassWindow();
    // The window's own procedure stays reachable through the object.
    WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The previous procedure is saved only when it differs; storing AfxWndProc as its own
    // predecessor would make forwarded messages loop.
    if (old != &AfxWndProc)
        *pWndInit->GetSuperWndProcAddr() = old;
    return CallNextHookEx(state.hHookCbt, code, wParam, lParam);
}

} // namespace

ThreadState::~ThreadState()
{
    // Temporary wrappers only borrow their handles. Nulling the handle first means the destructor
    // sees no window to act on.
    for (auto &[hwnd, pWnd] : temporaries) {
        pWnd->m_hWnd = nullptr;
        delete pWnd;
    }
    for (auto &[hmenu, pMenu] : tempMenus) {
        pMenu->m_hMenu = nullptr;
        delete pMenu;
    }
    if (hHookCbt)
        UnhookWindowsHookEx(hHookCbt);
}

ThreadState &State() { return t_state; }

CWnd *LookupPermanent(HWND hWnd)
{
    std::lock_guard lock(Permanent().mutex);
    auto it = Permanent().windows.find(hWnd);
    return it == Permanent().windows.end() ? nullptr : it->second;
}

void AddPermanent(HWND hWnd, CWnd *pWnd)
{
    std::lock_guard lock(Permanent().mutex);
    Permanent().windows[hWnd] = pWnd;
}

void RemovePermanent(HWND hWnd)
{
    std::lock_guard lock(Permanent().mutex);
    Permanent().windows.erase(hWnd);
}

namespace {

// Registers the class only if the lookup by name fails, so repeated calls are cheap and return the
// same name.
LPCTSTR RegisterOnce(LPCTSTR name, UINT style, HBRUSH brush)
{
    WNDCLASSW wc {};
    if (!GetClassInfoW(nullptr, name, &wc)) {
        wc.style = style;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    return name;
}

} // namespace

LPCTSTR WndClass() { return RegisterOnce(L"AfxWnd", CS_DBLCLKS, nullptr); }

LPCTSTR FrameOrViewClass()
{
    // A system colour passed as a class brush must be its index plus one, since index 0 would
    // otherwise read as no brush: COLOR_WINDOW is 5, so 6 is stored.
    return RegisterOnce(L"AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

LPCTSTR ControlBarClass()
{
    return RegisterOnce(L"AfxControlBar", CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

} // namespace mfcwnd

using namespace mfcwnd;

void AFXAPI AfxHookWindowCreate(CWnd *pWnd)
{
    ThreadState &state = State();
    // The hook is installed on first use and stays until the thread state is destroyed; with no
    // object waiting it just passes calls on.
    if (!state.hHookCbt)
        state.hHookCbt = SetWindowsHookExW(WH_CBT, &CbtFilterHook, nullptr, 0);
    state.pWndInit = pWnd;
}

// The hook clears pWndInit when it binds a window, so a pointer still set here means creation
// never reached it. Clearing it keeps a later, unrelated window from being attached to this
// object.
BOOL AFXAPI AfxUnhookWindowCreate()
{
    ThreadState &state = State();
    if (state.pWndInit) {
        state.pWndInit = nullptr;
        return FALSE;   // the window was never made
    }
    return TRUE;
}

LRESULT AFXAPI AfxCallWndProc(CWnd *pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    ThreadState &state = State();
    // Handlers can send further messages that re-enter this function, so the outer message is
    // saved here and put back afterwards.
    const MSG oldState = state.lastSentMsg;
    state.lastSentMsg.hwnd = hWnd;
    state.lastSentMsg.message = nMsg;
    state.lastSentMsg.wParam = wParam;
    state.lastSentMsg.lParam = lParam;
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException *e) {
        // A handler's failure is told to the user and the window goes on.
        if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
            e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
        // Returning -1 from WM_CREATE makes the window's creation fail; other messages report 0.
        lResult = nMsg == WM_CREATE ? -1 : 0;
    }
    state.lastSentMsg = oldState;
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd *pWnd = LookupPermanent(hWnd);
    if (!pWnd)
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The returned name lives in a per-thread buffer that the next call on this thread overwrites.
    // It encodes the arguments, so equal requests share one class: style 8 with no handles gives
    // "Afx:", the instance pointer, then ":8".
    thread_local wchar_t name[96];
    if (!hCursor && !hbrBackground && !hIcon)
        swprintf(name, 96, L"Afx:%p:%x", static_cast<void *>(AfxGetInstanceHandle()), nClassStyle);
    else
        swprintf(name, 96, L"Afx:%p:%x:%p:%p:%p", static_cast<void *>(AfxGetInstanceHandle()), nClassStyle,
                 static_cast<void *>(hCursor), static_cast<void *>(hbrBackground), static_cast<void *>(hIcon));
    WNDCLASSW wc {};
    if (GetClassInfoW(nullptr, name, &wc))
        return name;
    wc.style = nClassStyle;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    if (!RegisterClassW(&wc))
        AfxThrowResourceException();
    return name;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS *lpWndClass)
{
    WNDCLASSW wc {};
    // A class that already exists counts as success, and its existing settings are left as they
    // are.
    if (GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &wc))
        return TRUE;
    return RegisterClassW(lpWndClass) != 0;
}

void AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps)
{
    if (!bDeleteTemps)
        return;
    ThreadState &state = State();
    // The map is emptied before any wrapper is deleted, so code run by a destructor cannot find a
    // wrapper that is going away.
    auto windows = std::move(state.temporaries);
    state.temporaries.clear();
    for (auto &[hwnd, pWnd] : windows) {
        pWnd->m_hWnd = nullptr;
        delete pWnd;
    }
    auto menus = std::move(state.tempMenus);
    state.tempMenus.clear();
    for (auto &[hmenu, pMenu] : menus) {
        pMenu->m_hMenu = nullptr;
        delete pMenu;
    }
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS *lpLayout, HWND hWnd, LPCRECT lpRect)
{
    HWND hWndParent = GetParent(hWnd);
    if (lpLayout && !lpLayout->hDWP)
        return;  // only asking for sizes
    RECT rectOld;
    GetWindowRect(hWnd, &rectOld);
    // Converts the screen rectangle, taken as two points, to parent coordinates so it compares
    // with lpRect. With the parent's client origin at (100,50), a left-top of (110,70) becomes
    // (10,20).
    MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rectOld), 2);
    if (EqualRect(&rectOld, lpRect))
        return;
    // DeferWindowPos may return a different handle, so the result replaces hDWP for the next
    // window in the batch. Without a layout the move happens at once.
    if (lpLayout)
        lpLayout->hDWP = DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                        lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                        SWP_NOACTIVATE | SWP_NOZORDER);
    else
        SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                     lpRect->bottom - lpRect->top, SWP_NOACTIVATE | SWP_NOZORDER);
}

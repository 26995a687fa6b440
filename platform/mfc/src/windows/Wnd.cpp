/*
 * Binds C++ objects to Win32 windows and routes window messages to their handlers. CreateEx and
 * SubclassWindow tie an object to a handle through the permanent map, while FromHandle makes a
 * cached temporary object for a window that has none. WindowProc gives a message to OnWndMsg,
 * which tries commands, notifications and the message maps and may hand a control's message back
 * to the control's own object; what is not taken goes to DefWindowProc. Default and the reflection
 * code read the message again from the thread's lastSentMsg, so that record must describe the
 * message being handled. OnNcDestroy ends the bond, after which the object may be gone.
 */
#include "WndState.h"
#include "afxpriv.h"
#include <win32/MessageQueue.h>

#include <algorithm>

using namespace mfcwnd;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An object going away with its window still there lets the window go too.
    if (m_hWnd && LookupPermanent(m_hWnd) == this) {
        // Windows lets a window be destroyed only by the thread that created it, so from another
        // thread the object merely lets go of the handle.
        if (::GetWindowThreadProcessId(m_hWnd, nullptr) == vn::win32::CurrentThreadId())
            DestroyWindow();
        else
            Detach();
    }
}

CWnd *PASCAL CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? LookupPermanent(hWnd) : nullptr; }

// The object attached to the window comes first, then the thread's temporary one, and only then is
// a new one made. Repeated calls for a handle thus give the same pointer while the entry lasts.
// The caller does not own the result.
CWnd *PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd *pWnd = LookupPermanent(hWnd))
        return pWnd;
    ThreadState &state = State();
    auto it = state.temporaries.find(hWnd);
    if (it != state.temporaries.end())
        return it->second;
    CWnd *pWnd = new CWnd;
    pWnd->m_hWnd = hWnd;
    state.temporaries.emplace(hWnd, pWnd);
    return pWnd;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // An object holds one window at a time: a null handle or an object already in use is refused
    // before anything changes.
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    AddPermanent(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    // The entry is removed only if it names this object, so a temporary object letting go cannot
    // unbind the window's real owner.
    if (hWnd && LookupPermanent(hWnd) == this)
        RemovePermanent(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

// Takes over an existing window. The object is attached before the procedure is swapped, so that
// AfxWndProc can find it from the first message on.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window already running AfxWndProc has nothing to remember. Storing it as the super
    // procedure would make DefWindowProc call back into the same object without end.
    if (old != &AfxWndProc)
        *GetSuperWndProcAddr() = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd *pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
    return hWndControl && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure goes back while m_hWnd is still set, since Detach clears it.
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

WNDPROC *CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

// GetParentFrame casts to CFrameWnd on the strength of this answer, so a class not derived from
// CFrameWnd must leave it FALSE.
BOOL CWnd::IsFrameWnd() const { return FALSE; }

// ---------------------------------------------------------------------------
// Creation and destruction

BOOL CWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    // A null class name gets the default class here; an override that does not call this has to
    // fill in the class itself.
    if (!cs.lpszClass)
        cs.lpszClass = WndClass();
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

// Gathers the arguments in a CREATESTRUCT so that PreCreateWindow can change them, then creates
// the window from that structure and not from the parameters. On failure PostNcDestroy is called,
// so an object that deletes itself there must not be used after FALSE comes back.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Must come right before the creation, because Windows sends messages such as WM_NCCREATE and
    // WM_CREATE before CreateWindowExW returns, and the object has to be bound by then.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();  // the window never came to be
    // Only the local handle is read here, as PostNcDestroy may have deleted the object.
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                    CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle's far edges become sizes: 10, 20, 110, 70 gives 100 by 50 at 10, 20. For a
    // child window the menu argument carries the id instead of a menu.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd,
                  UINT nID, CCreateContext *pContext)
{
    // The context travels as the creation parameter, and CView::OnCreate picks it up from
    // lpCreateParams.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Asked beforehand, because OnNcDestroy detaches the handle and may delete the object while
    // ::DestroyWindow runs. For an attached window no member may be touched after that call.
    const bool attached = LookupPermanent(m_hWnd) == this;
    HWND hWnd = m_hWnd;
    const BOOL bResult = ::DestroyWindow(hWnd);
    // A window not attached to this object only loses its handle here.
    if (!attached)
        Detach();
    return bResult;
}

void CWnd::PostNcDestroy() {}

// Handles the last message a window gets. The thread's pointers are cleared first, then default
// processing runs, then the old procedure is restored, and only then are the handle and perhaps
// the object given up. An override must call this last, since PostNcDestroy may delete the object.
afx_msg void CWnd::OnNcDestroy()
{
    CWinThread *pThread = AfxGetThread();
    if (pThread && pThread->m_pMainWnd == this) {
        // The main window's end is the thread's end.
        AfxPostQuitMessage(0);
        pThread->m_pMainWnd = nullptr;
    }
    // The thread must not keep a pointer to an object that may be deleted below.
    if (pThread && pThread->m_pActiveWnd == this)
        pThread->m_pActiveWnd = nullptr;
    // The procedure is noted so that a change made during Default shows. If it is still the same
    // and there is a super procedure, that one is put back before Detach.
    WNDPROC pfnWndProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    Default();
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == pfnWndProc && m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    PostNcDestroy();
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CWnd::Default()
{
    // Uses the message as it was received, so changing a handler's parameters has no effect on
    // what the default processing sees.
    const MSG &msg = State().lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window goes on to its former procedure, which keeps a control's built-in
    // behaviour; otherwise the system's default procedure answers.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // FALSE from OnWndMsg means that nothing took the message, so the result comes from the
    // default processing instead.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

namespace {

// The control a control-to-parent message is about, null for others (menus).
HWND ControlOfMessage(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A zero lParam names no control or structure, as with a window's own scroll bars.
    if (!lParam)
        return nullptr;
    switch (message) {
    case WM_DRAWITEM:
        // A zero wParam marks an item drawn for a menu, which has no control to ask.
        return wParam ? reinterpret_cast<const DRAWITEMSTRUCT *>(lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
        // The measure structure has no window handle, so the control is looked up by its id among
        // the parent's children.
        return wParam ? ::GetDlgItem(hWndParent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam)->CtlID)) : nullptr;
    case WM_COMPAREITEM:
        return reinterpret_cast<const COMPAREITEMSTRUCT *>(lParam)->hwndItem;
    case WM_DELETEITEM:
        return reinterpret_cast<const DELETEITEMSTRUCT *>(lParam)->hwndItem;
    case WM_HSCROLL:
    case WM_VSCROLL:
        return reinterpret_cast<HWND>(lParam);
    default:
        // The colour messages have consecutive numbers, so one range test covers them; lParam is
        // the control's window.
        return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC ? reinterpret_cast<HWND>(lParam) : nullptr;
    }
}

// Offers a message to the object of the control it came from. FALSE means that there is no such
// control or object, or that it declined, and the caller must go on; pResult is written only when
// the message was taken.
BOOL ReflectToControl(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    HWND hWndCtrl = ControlOfMessage(hWndParent, message, wParam, lParam);
    LRESULT lResult = 0;
    if (!hWndCtrl || !CWnd::ReflectLastMsg(hWndCtrl, &lResult))
        return FALSE;
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        // Commands take the OnCmdMsg route instead of the map search below, so frames, views and
        // documents can each have a turn.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const NMHDR *pNMHDR = reinterpret_cast<const NMHDR *>(lParam);
        // A notification without a sender cannot be routed and is left to the default processing.
        if (!pNMHDR || !pNMHDR->hwndFrom || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    // Walks from the most derived class's map to its bases, so a derived handler wins over an
    // inherited one.
    for (const AFX_MSGMAP *pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY *lpEntry = FindMessageEntry(pMap->lpEntries, message, 0, 0);
        // Entries with the thread signature are not for windows and are passed over, and the
        // search goes on in the base map.
        if (!lpEntry || lpEntry->nSig == AfxSig_thread)
            continue;
        AFX_MSGCALL call { message, wParam, lParam, 0, 0, nullptr, 0 };
        // A handler that declines sends the search on to the base class's map, and its result is
        // not used.
        if (!lpEntry->pfn(this, call))
            continue;
        if (pResult)
            *pResult = call.lResult;
        return TRUE;
    }
    // Not taken by the map: what a control sent goes back to its own object.
    return ReflectToControl(m_hWnd, message, wParam, lParam, pResult);
}

// Splits the message into id and code: wParam 0x00010065 gives id 0x65 and code 1. A null lParam
// means a menu item or accelerator, anything else a control. TRUE means that nothing further is to
// be done.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu item or accelerator: a command disabled meanwhile does nothing.
        if (nID == 0)
            return FALSE;
        struct CTestCmdUI : CCmdUI {
            BOOL m_bEnabled { TRUE };
            void Enable(BOOL bOn) override
            {
                m_bEnabled = bOn;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int) override {}
            void SetRadio(BOOL) override {}
            void SetText(LPCTSTR) override {}
        } state;
        // The test object starts enabled, so a command without an update handler is not held back;
        // only a handler calling Enable with FALSE stops it.
        state.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        // A disabled command counts as handled, so it does not go on to other handlers or the
        // default processing.
        if (!state.m_bEnabled)
            return TRUE;
        nCode = CN_COMMAND;
    } else {
        // A control's notification: the control may take it itself.
        if (ReflectLastMsg(hWndCtrl))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    // The virtual call lets derived classes pass the command along; CView, for one, tries itself
    // and then its document.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT *pResult)
{
    NMHDR *pNMHDR = reinterpret_cast<NMHDR *>(lParam);
    HWND hWndCtrl = pNMHDR->hwndFrom;
    const UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    const int nCode = static_cast<int>(pNMHDR->code);
    // The control's own object is asked first, so a control class can deal with its notification
    // before the parent sees it.
    if (ReflectLastMsg(hWndCtrl, pResult))
        return TRUE;
    AFX_NOTIFY notify { pResult, pNMHDR };
    // The low word carries the notification code and the high word WM_NOTIFY, which keeps it apart
    // from a WM_COMMAND code with the same number. A handler returns its answer through the
    // pResult inside notify.
    return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT *pResult)
{
    // Only an attached object can take a reflected message; a temporary one has no handlers of its
    // own, so none is made for it.
    CWnd *pWnd = LookupPermanent(hWndChild);
    if (!pWnd)
        return FALSE;
    // The message comes from the thread's record, not from parameters, so this works only while
    // that message is being handled.
    const MSG &msg = State().lastSentMsg;
    return pWnd->OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Turns a parent's message into one for the control itself by adding WM_REFLECT_BASE, so a handler
// for the reflected form is not mixed up with one for messages the control receives from its own
// children. The calls name CWnd explicitly to go around overrides of OnCmdMsg and OnWndMsg.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    switch (message) {
    case WM_COMMAND: {
        const int nCode = HIWORD(wParam);
        // The id is 0 because the control is handling its own notification and needs no id to tell
        // it from others.
        return CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    }
    case WM_NOTIFY: {
        NMHDR *pNMHDR = reinterpret_cast<NMHDR *>(lParam);
        AFX_NOTIFY notify { pResult, pNMHDR };
        return CWnd::OnCmdMsg(0, MAKELONG(static_cast<int>(pNMHDR->code), WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The control's own map may take it (ON_WM_..._REFLECT).
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
        return FALSE;
    }
}

BOOL CWnd::PreTranslateMessage(MSG *) { return FALSE; }

// Offers a message to its target window and then to each parent, the innermost first, until one
// takes it. The window hWndStop is still asked before the walk ends; when it is not met, the walk
// goes on to the top. Windows without an attached object are passed over.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG *pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd *pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

// Sends the message to the children in Z order, each followed by its own descendants when bDeep is
// set. With bOnlyPerm the attached object's handling is called directly and windows without one
// get nothing, though their children are still visited.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd *pWnd = FromHandlePermanent(hWndChild))
                AfxCallWndProc(pWnd, hWndChild, message, wParam, lParam);
        } else {
            ::SendMessageW(hWndChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hWndChild)) {
            // A local CWnd refers to the child just for the recursive call, which avoids making a
            // temporary object in the map; the handle is cleared before it goes out of scope.
            CWnd wnd;
            wnd.m_hWnd = hWndChild;
            wnd.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            wnd.m_hWnd = nullptr;
        }
    }
}

void CWnd::UpdateDialogControls(CCmdTarget *pTarget, BOOL bDisableIfNoHndler)
{
    // Each child control gets the update of its command, as the items of a
    // menu and the buttons of a bar do.
    CCmdUI state;
    // One state object serves the whole loop, so its id and window are set anew for each child.
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(hChild));
        state.m_pOther = CWnd::FromHandle(hChild);
        // A control may update itself, through its own map.
        if (CWnd *pControl = CWnd::FromHandlePermanent(hChild))
            if (pControl->CWnd::OnCmdMsg(0, MAKELONG(static_cast<int>(CN_UPDATE_COMMAND_UI), WM_COMMAND + WM_REFLECT_BASE),
                                         &state, nullptr))
                continue;
        // Buttons that check themselves and group boxes work without a
        // handler: having none is no reason to disable them.
        BOOL bDisable = bDisableIfNoHndler;
        // Sixteen characters are enough to recognise Button; a longer class name is cut short and
        // simply fails to match.
        wchar_t szClass[16] = {};
        if (bDisable && ::GetClassNameW(hChild, szClass, 16) && ::lstrcmpiW(szClass, L"Button") == 0) {
            // The low four bits of a button's style hold its kind as a number, not as separate
            // flags, so they are masked out and compared whole.
            const UINT nStyle = static_cast<UINT>(::GetWindowLongW(hChild, GWL_STYLE)) & 0x0F;
            if (nStyle == BS_AUTOCHECKBOX || nStyle == BS_AUTO3STATE || nStyle == BS_AUTORADIOBUTTON || nStyle == BS_GROUPBOX)
                bDisable = FALSE;
        }
        // An ordinary push button without a handler still gets bDisable as the caller passed it.
        state.DoUpdate(pTarget, bDisable);
    }
}

// ---------------------------------------------------------------------------
// Attributes and relations

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_STYLE));
    // Bits are removed before others are added, so a bit in both arguments ends up set.
    const DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongW(hWnd, GWL_STYLE, static_cast<LONG>(dwNewStyle));
    // Some styles show only after the frame is worked out again; a caller passes SWP_FRAMECHANGED
    // for that. Position, size and Z order stay as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Works as ModifyStyle does, on the extended style word; FALSE again means that nothing had to
    // change.
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(hWnd, GWL_EXSTYLE));
    const DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNewStyle)
        return FALSE;
    ::SetWindowLongW(hWnd, GWL_EXSTYLE, static_cast<LONG>(dwNewStyle));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags); }

void CWnd::GetWindowText(CString &rString) const
{
    // The reported length may exceed the real one, so the buffer is made for it plus the null, and
    // ReleaseBuffer then cuts the string at the null.
    const int nLen = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    rString.ReleaseBuffer();
}

// A RECT is two points laid end to end, so both corners are converted in one call.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2); }

BOOL CWnd::SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The special places are passed as fake objects whose address is the handle.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd *>(pWndInsertAfter));
    // The special values are 0, 1, -1 and -2 as handles; they must not be read as objects. Small
    // and negative addresses are therefore passed on unchanged, and anything else gives its
    // m_hWnd.
    if (pWndInsertAfter && reinterpret_cast<UINT_PTR>(pWndInsertAfter) > 0x10 &&
        reinterpret_cast<INT_PTR>(pWndInsertAfter) > 0)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// Centres a child in its parent's client area, and another window over its owner or, without one,
// on the primary screen. The size is left alone.
void CWnd::CenterWindow(CWnd *pAlternateOwner)
{
    CRect rect;
    GetWindowRect(&rect);
    CRect area;
    CWnd *pOwner = pAlternateOwner ? pAlternateOwner : GetOwner();
    if ((GetStyle() & WS_CHILD) && GetParent()) {
        // A child's position is counted from its parent's client corner, so client and not screen
        // coordinates are needed here.
        GetParent()->GetClientRect(&area);
    } else if (pOwner) {
        pOwner->GetWindowRect(&area);
    } else {
        area.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    }
    // Half the spare room goes on each side: an area 800 wide with a window of 300 gives 250 from
    // the left. A window larger than the area gets a negative share.
    int x = area.left + (area.Width() - rect.Width()) / 2;
    int y = area.top + (area.Height() - rect.Height()) / 2;
    if (!(GetStyle() & WS_CHILD)) {
        // A top-level window stays on the screen, its title bar first.
        x = std::max(0, std::min(x, ::GetSystemMetrics(SM_CXSCREEN) - rect.Width()));
        // The upper limit is applied first and zero last, so a window taller than the screen
        // begins at 0 and runs off the bottom.
        y = std::max(0, std::min(y, ::GetSystemMetrics(SM_CYSCREEN) - rect.Height()));
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd *CWnd::GetOwner() const
{
    // An owner set on the object goes before the one Windows knows; ::GetParent gives a child's
    // parent or a popup's owner.
    if (m_hWndOwner)
        return FromHandle(m_hWndOwner);
    return FromHandle(::GetParent(m_hWnd));
}

CWnd *CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    // Climbs until a window without WS_CHILD is reached and stops there, so a popup's owner is not
    // followed. An object without a window gives null.
    for (HWND hWndParent = hWnd; hWndParent; hWndParent = ::GetParent(hWnd)) {
        hWnd = hWndParent;
        if (!(::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FromHandle(hWnd);
}

CWnd *CWnd::GetTopLevelOwner() const
{
    HWND hWnd = m_hWnd;
    // Follows the owners to the last one; the root is then taken in case that window is a child.
    for (HWND hWndOwner; (hWndOwner = ::GetWindow(hWnd, GW_OWNER)) != nullptr;)
        hWnd = hWndOwner;
    return FromHandle(::GetAncestor(hWnd, GA_ROOT));
}

CFrameWnd *CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // The search begins at the parent, so a frame asking this gets the frame around it and not
    // itself.
    for (CWnd *pParentWnd = GetParent(); pParentWnd; pParentWnd = pParentWnd->GetParent())
        if (pParentWnd->IsFrameWnd())
            return static_cast<CFrameWnd *>(pParentWnd);
    return nullptr;
}

CFrameWnd *CWnd::GetTopLevelFrame() const
{
    CFrameWnd *pFrameWnd = IsFrameWnd() ? static_cast<CFrameWnd *>(const_cast<CWnd *>(this)) : GetParentFrame();
    // A frame that is itself a child, such as one inside another frame, is left for the next frame
    // outward. If there is none, the last one found is returned.
    while (pFrameWnd && (pFrameWnd->GetStyle() & WS_CHILD)) {
        CFrameWnd *pParent = pFrameWnd->GetParentFrame();
        if (!pParent)
            break;
        pFrameWnd = pParent;
    }
    return pFrameWnd;
}

CFrameWnd *CWnd::EnsureParentFrame() const
{
    CFrameWnd *pFrame = GetParentFrame();
    // For callers that cannot go on without a frame: they get an exception and need no null check.
    if (!pFrame)
        AfxThrowNotSupportedException();
    return pFrame;
}

// Searches depth first in Z order and returns the first window with the id. With bOnlyPerm a match
// without an attached object is passed over and the search goes on.
CWnd *CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(hWndChild) == nID) {
            // A child with its parent's id comes first: a splitter's first pane.
            if (::GetTopWindow(hWndChild)) {
                CWnd wnd;
                // The child is referred to by a local object for the search below it and released
                // again at once, as in SendMessageToDescendants.
                wnd.m_hWnd = hWndChild;
                CWnd *pInner = wnd.GetDescendantWindow(nID, bOnlyPerm);
                wnd.m_hWnd = nullptr;
                if (pInner)
                    return pInner;
            }
            if (!bOnlyPerm)
                return FromHandle(hWndChild);
            if (CWnd *pWnd = FromHandlePermanent(hWndChild))
                return pWnd;
        }
        CWnd wnd;
        wnd.m_hWnd = hWndChild;
        CWnd *pFound = wnd.GetDescendantWindow(nID, bOnlyPerm);
        wnd.m_hWnd = nullptr;
        if (pFound)
            return pFound;
    }
    return nullptr;
}

// Every device context taken here or from GetWindowDC has to go back through ReleaseDC on the same
// window.
CDC *CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC *CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC *pDC)
{
    HDC hDC = pDC->GetSafeHdc();
    return ::ReleaseDC(m_hWnd, hDC);
}

CMenu *CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu *pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    // Size and mask are filled in here, so the caller's structure may arrive without them.
    lpScrollInfo->cbSize = sizeof(*lpScrollInfo);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO info {};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    // The last position shows the last page, not the last unit: a maximum of 99 with a page of 20
    // gives 99 - 19 = 80. A zero page leaves the maximum as it is, and a page larger than the
    // range gives the minimum.
    return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    if (!lpszCaption)
        lpszCaption = AfxGetAppName();
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::ShowOwnedPopups(BOOL bShow)
{
    // Owned popups are top-level windows, not children, so the desktop's windows are walked and
    // compared by owner. SW_SHOWNA brings them back without activating any.
    for (HWND hWnd = ::GetTopWindow(nullptr); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (::GetWindow(hWnd, GW_OWNER) == m_hWnd)
            ::ShowWindow(hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

// Lays out the bars along the edges and gives what remains to one other window. Each child with an
// id from nIDFirst to nIDLast and an attached object gets WM_SIZEPARENT and takes its share off
// layout.rect: in a client of 400 by 300, a toolbar 30 high on top leaves 0, 30, 400, 300. Z order
// decides which bar takes its share first.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        GetClientRect(&layout.rect);
    // A query only measures, so it gets no deferred move handle. The flag for skipping the
    // remaining window is masked out, as it can come with any mode; 8 is just a first guess that
    // Windows enlarges.
    if ((nFlags & ~reposNoPosLeftOver) != reposQuery)
        layout.hDWP = ::BeginDeferWindowPos(8);
    HWND hWndLeftOver = nullptr;
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        const UINT nIDC = static_cast<UINT>(::GetDlgCtrlID(hWndChild));
        CWnd *pWnd = FromHandlePermanent(hWndChild);
        // The remaining window is only noted here, since its place is not known until all bars
        // have had their turn. It is tested first, so an id inside the bar range does not make it
        // a bar.
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hWndChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast && pWnd)
            ::SendMessageW(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if ((nFlags & ~reposNoPosLeftOver) == reposQuery) {
        if (lpRectParam) {
            // A stretched query returns the space left over; otherwise the answer is the total
            // size the bars want, placed at 0, 0.
            if (bStretch)
                ::CopyRect(lpRectParam, &layout.rect);
            else {
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }
    if (nIDLeftOver && hWndLeftOver && !(nFlags & reposNoPosLeftOver)) {
        // In this mode lpRectParam is read as four margins rather than as a rectangle: a left of 2
        // and a right of 2 make the remaining window 4 narrower.
        if ((nFlags & ~reposNoPosLeftOver) == reposExtra && lpRectParam) {
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        RECT rect = layout.rect;
        // Bars and margins may take more than there is, so a negative width or height is raised to
        // zero.
        if (rect.right < rect.left)
            rect.right = rect.left;
        if (rect.bottom < rect.top)
            rect.bottom = rect.top;
        AfxRepositionWindow(&layout, hWndLeftOver, &rect);
    }
    // Nothing moves until this point, so the bars and the remaining window change places together.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// ---------------------------------------------------------------------------
// Default handlers

afx_msg int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// This and the one-line handlers below ignore their parameters, since Default sends on the
// recorded message. They are what an override reaches when it calls its base class, and leaving
// out that call leaves out the system's own handling.
afx_msg void CWnd::OnDestroy() { Default(); }
afx_msg void CWnd::OnClose() { Default(); }
afx_msg void CWnd::OnSize(UINT, int, int) { Default(); }
afx_msg void CWnd::OnMove(int, int) { Default(); }
afx_msg void CWnd::OnSizing(UINT, LPRECT) { Default(); }
afx_msg void CWnd::OnMoving(UINT, LPRECT) { Default(); }
afx_msg void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
afx_msg void CWnd::OnActivate(UINT, CWnd *, BOOL) { Default(); }
afx_msg void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
// Where a message expects an answer, the default result is cast to the handler's type, so an
// override can pass it on or replace it.
afx_msg BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
afx_msg int CWnd::OnMouseActivate(CWnd *, UINT, UINT) { return static_cast<int>(Default()); }
afx_msg void CWnd::OnChildActivate() { Default(); }
afx_msg void CWnd::OnMDIActivate(BOOL, CWnd *, CWnd *) { Default(); }
afx_msg void CWnd::OnSetFocus(CWnd *) { Default(); }
afx_msg void CWnd::OnKillFocus(CWnd *) { Default(); }
afx_msg void CWnd::OnEnable(BOOL) { Default(); }
afx_msg void CWnd::OnPaint() { Default(); }
afx_msg void CWnd::OnNcPaint() { Default(); }
afx_msg BOOL CWnd::OnEraseBkgnd(CDC *) { return static_cast<BOOL>(Default()); }
afx_msg void CWnd::OnTimer(UINT_PTR) { Default(); }
afx_msg void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
afx_msg BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
afx_msg void CWnd::OnMouseLeave() { Default(); }
afx_msg void CWnd::OnCaptureChanged(CWnd *) { Default(); }
afx_msg BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return static_cast<BOOL>(Default()); }
afx_msg void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
afx_msg void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
afx_msg void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
afx_msg void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
afx_msg void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
afx_msg void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
// The structure is the one the recorded lParam points to, so changes an override makes in it
// before this call are seen by the default processing, unlike changes to plain parameters.
afx_msg void CWnd::OnGetMinMaxInfo(MINMAXINFO *) { Default(); }
afx_msg void CWnd::OnWindowPosChanging(WINDOWPOS *) { Default(); }
afx_msg void CWnd::OnWindowPosChanged(WINDOWPOS *) { Default(); }
afx_msg void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
// A control's scroll codes and colour requests go back to its own object first.
afx_msg void CWnd::OnHScroll(UINT, UINT, CScrollBar *)
{
    // A handler in a parent's map keeps OnWndMsg from reaching its own reflection at the end, so a
    // base call has to do it here. The recorded message is used because reflection needs the raw
    // lParam with the control's handle.
    const MSG &msg = State().lastSentMsg;
    if (!ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, nullptr))
        Default();
}
afx_msg void CWnd::OnVScroll(UINT, UINT, CScrollBar *)
{
    const MSG &msg = State().lastSentMsg;
    if (!ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, nullptr))
        Default();
}
afx_msg void CWnd::OnInitMenu(CMenu *) { Default(); }
afx_msg void CWnd::OnInitMenuPopup(CMenu *, UINT, BOOL) { Default(); }
afx_msg void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
afx_msg void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
afx_msg void CWnd::OnExitMenuLoop(BOOL) { Default(); }
afx_msg void CWnd::OnDropFiles(HDROP) { Default(); }
afx_msg BOOL CWnd::OnCopyData(CWnd *, COPYDATASTRUCT *) { return static_cast<BOOL>(Default()); }
afx_msg BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
afx_msg void CWnd::OnEndSession(BOOL) { Default(); }
afx_msg LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
afx_msg void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS *) { Default(); }
afx_msg void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
afx_msg void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
afx_msg void CWnd::OnCancelMode() { Default(); }
afx_msg void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
afx_msg void CWnd::OnSysColorChange() { Default(); }
afx_msg void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
afx_msg UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
afx_msg void CWnd::OnEnterSizeMove() { Default(); }
afx_msg void CWnd::OnExitSizeMove() { Default(); }
afx_msg void CWnd::OnEnterIdle(UINT, CWnd *) { Default(); }
afx_msg HBRUSH CWnd::OnCtlColor(CDC *, CWnd *, UINT)
{
    const MSG &msg = State().lastSentMsg;
    LRESULT lResult = 0;
    // A brush chosen by the control itself comes back as the message result and goes before the
    // default one.
    if (ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

afx_msg void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    const MSG &msg = State().lastSentMsg;
    // The item structure is passed through the recorded lParam, so the control's object draws from
    // the same data; Default runs only if it declines.
    if (!ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, nullptr))
        Default();
}

afx_msg void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    const MSG &msg = State().lastSentMsg;
    // The control's object writes the item size straight into the caller's structure, so no result
    // has to be handed back.
    if (!ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, nullptr))
        Default();
}

afx_msg int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT)
{
    const MSG &msg = State().lastSentMsg;
    LRESULT lResult = 0;
    // The order decided by the control is this message's result, so unlike in the drawing handler
    // it has to be fetched and returned.
    if (ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, &lResult))
        return static_cast<int>(lResult);
    return static_cast<int>(Default());
}

afx_msg void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT)
{
    const MSG &msg = State().lastSentMsg;
    if (!ReflectToControl(m_hWnd, msg.message, msg.wParam, msg.lParam, nullptr))
        Default();
}

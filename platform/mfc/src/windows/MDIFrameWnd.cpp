/*
 * Adds multiple-document windows to the plain frame: a main frame, the child frames inside it, and
 * a small tool window frame. The main frame owns a system MDICLIENT window, and children are
 * created, activated and destroyed by messages to that client. Commands, keys, title and menu
 * follow whichever child the client reports as active. When activation changes, OnMDIActivate in
 * the child updates its view, the titles and the shared menu bar. Both the main frame and the
 * child need their own default window procedures for this to work.
 */
#include "WndState.h"
#include "afxpriv.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_SIZE()
    ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // The menu shown while no child is active.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

// Puts an MDICLIENT window where a plain frame would have its view. The context is not used, since
// views belong to the child frames.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext *)
{
    HMENU hMenu = ::GetMenu(m_hWnd);
    return CreateClient(lpcs, CMenu::FromHandle(GetWindowMenuPopup(hMenu)));
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    if (!hMenuBar)
        return nullptr;
    // The Window menu is the one holding the cascade or tile commands.
    const int count = ::GetMenuItemCount(hMenuBar);
    // Searches from the right, where the Window menu usually stands, and takes the first popup
    // directly holding an ID from ID_WINDOW_NEW to ID_WINDOW_SPLIT. Nested popups report an ID of
    // -1, fall outside that range and are not entered.
    for (int i = count - 1; i >= 0; --i) {
        HMENU hPopup = ::GetSubMenu(hMenuBar, i);
        if (!hPopup)
            continue;
        const int items = ::GetMenuItemCount(hPopup);
        for (int j = 0; j < items; ++j) {
            const UINT id = ::GetMenuItemID(hPopup, j);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT)
                return hPopup;
        }
    }
    return nullptr;
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu *pWindowMenu)
{
    // The client lists its open children in the given Window menu and numbers them upward from
    // AFX_IDM_FIRST_MDICHILD.
    CLIENTCREATESTRUCT ccs { pWindowMenu->GetSafeHmenu(), AFX_IDM_FIRST_MDICHILD };
    // Made with no size: its ID, AFX_IDW_PANE_FIRST, marks it as the pane that RecalcLayout fits
    // into the space left by the bars.
    m_hWndMDIClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                        WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                                        AfxGetInstanceHandle(), &ccs);
    if (!m_hWndMDIClient)
        return FALSE;
    ::BringWindowToTop(m_hWndMDIClient);
    return TRUE;
}

// The client is asked each time, so no copy of the active child can go stale. The result is null
// when no child is open or the window has no CMDIChildWnd object. pbMaximized, if given, receives
// whether that child is maximized.
CMDIChildWnd *CMDIFrameWnd::MDIGetActive(BOOL *pbMaximized) const
{
    HWND hWnd = reinterpret_cast<HWND>(::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
    CWnd *pWnd = CWnd::FromHandlePermanent(hWnd);
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd *>(pWnd) : nullptr;
}

// Returns the menu that was replaced. Windows does not redraw the menu bar for this message, so
// the caller must use DrawMenuBar afterwards.
CMenu *CMDIFrameWnd::MDISetMenu(CMenu *pFrameMenu, CMenu *pWindowMenu)
{
    return CMenu::FromHandle(reinterpret_cast<HMENU>(::SendMessageW(m_hWndMDIClient, WM_MDISETMENU,
                                                                    reinterpret_cast<WPARAM>(pFrameMenu->GetSafeHmenu()),
                                                                    reinterpret_cast<LPARAM>(pWindowMenu->GetSafeHmenu()))));
}

// Falls back to the main frame itself, so callers get a frame even with no child open.
CFrameWnd *CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd *pActiveChild = MDIGetActive();
    return pActiveChild ? static_cast<CFrameWnd *>(pActiveChild) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    // The active child (its view and document) comes first.
    CMDIChildWnd *pActiveChild = MDIGetActive();
    // The child routes as a plain frame does, ending with the application. While a child is
    // active, an application handler is therefore reached before one in this main frame.
    if (pActiveChild && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG *pMsg)
{
    // Calls CWnd's version and skips CFrameWnd's, which would try the main frame's accelerators
    // before the active child's.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        CMDIChildWnd *pActiveChild = MDIGetActive();
        // The active document's accelerators, then the frame's own.
        if (pActiveChild && pActiveChild->PreTranslateMessage(pMsg))
            return TRUE;
        if (m_hAccelTable && ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
        // Last come the system's own MDI keys, such as Ctrl+F4 to close a child and Ctrl+F6 to
        // move to the next, so a program's table can claim them first.
        if (::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
            return TRUE;
    }
    return FALSE;
}

// An MDI frame must use DefFrameProc in place of the ordinary default. It needs the client's
// handle to handle picks from the child list and the menu of a maximized child.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefFrameProcW(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The document comes from the active child, since this frame has no view of its own to ask.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CMDIChildWnd *pActiveChild = MDIGetActive();
    CDocument *pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
    if (bAddToTitle && pDocument)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

// An active child picks the menu, because it may carry one for its document type. With none open,
// the frame's default menu goes back in place.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (CMDIChildWnd *pActiveWnd = MDIGetActive()) {
        pActiveWnd->OnUpdateFrameMenu(TRUE, pActiveWnd, hMenuAlt);
        return;
    }
    ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt ? hMenuAlt : m_hMenuDefault), 0);
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

HACCEL CMDIFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    // The client area is laid out here, not by the default frame procedure.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// Opens a second window on the active child's document by asking the document's template for
// another frame. The document itself is shared, not copied.
void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd *pActiveChild = MDIGetActive();
    CDocument *pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        return;
    }
    CDocTemplate *pTemplate = pDocument->GetDocTemplate();
    // A missing template also gives a null frame, so the check below covers both failures and
    // pTemplate can be used after it.
    CFrameWnd *pFrame = pTemplate ? pTemplate->CreateNewFrame(pDocument, pActiveChild) : nullptr;
    if (!pFrame) {
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        return;
    }
    // The new frame stays incomplete until this call, which lets its views initialize and shows
    // it.
    pTemplate->InitialUpdateFrame(pFrame, pDocument);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    // Any other ID is passed on along the command route.
    default: return FALSE;
    }
    return TRUE;
}

// Arranging windows or opening another one makes sense only with a child open.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI *pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;

// An MDI child must have WS_CHILD whatever style the caller passed; the class and title style are
// then settled as for any frame.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

// On failure the object deletes itself, so after FALSE the caller must neither use it nor delete
// it. With no parent given, the thread's main window is used, provided it is an MDI frame.
BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                          CMDIFrameWnd *pParentWnd, CCreateContext *pContext)
{
    if (!pParentWnd) {
        CWnd *pMainWnd = AfxGetThread() ? AfxGetThread()->m_pMainWnd : nullptr;
        if (!pMainWnd || !pMainWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
            PostNcDestroy();
            return FALSE;
        }
        pParentWnd = static_cast<CMDIFrameWnd *>(pMainWnd);
    }
    // The client must have its proper size first, since Windows works out default child positions
    // and sizes from it.
    pParentWnd->RecalcLayout();
    CREATESTRUCT cs {};
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    const bool useDefault = rect.left == CW_USEDEFAULT;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = useDefault ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = useDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    // May change the class, style or position in cs, which is why the structure for the client is
    // filled from cs afterwards and not from the arguments.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    // The child is created hidden and not maximized; cs.style keeps both bits for the showing
    // step. With WS_VISIBLE and WS_MAXIMIZE it is first created plain, then shown with
    // SW_SHOWMAXIMIZED.
    MDICREATESTRUCTW mcs { cs.lpszClass, cs.lpszName, cs.hInstance, cs.x, cs.y, cs.cx, cs.cy,
                           static_cast<DWORD>(cs.style) & ~static_cast<DWORD>(WS_MAXIMIZE | WS_VISIBLE),
                           reinterpret_cast<LPARAM>(cs.lpCreateParams) };
    // The client makes the window, not this code, so the hook ties the new handle to this object
    // while the message is being handled.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0,
                                                      reinterpret_cast<LPARAM>(&mcs)));
    // A hook still waiting means no window was ever tied to the object. No window destruction will
    // then delete it, so that is done here.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (!hWnd)
        return FALSE;
    if (cs.style & WS_VISIBLE) {
        ::BringWindowToTop(hWnd);
        if (cs.style & WS_MAXIMIZE)
            ShowWindow(SW_SHOWMAXIMIZED);
        else
            ShowWindow(SW_SHOWNORMAL);
        // Activation comes after showing, so OnMDIActivate runs for a child that is already on
        // screen.
        pParentWnd->MDIActivate(this);
    }
    return TRUE;
}

// Replaces CFrameWnd's version without calling it: a child has no menu bar of its own, and its
// accelerators are not loaded from the resource ID.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext)
{
    m_nIDHelp = nIDResource;
    CString full, title;
    if (full.LoadString(nIDResource))
        AfxExtractSubString(title, full, CDocTemplate::docName);
    // The document type's menu and accelerators come with the template.
    if (pContext && pContext->m_pNewDocTemplate && pContext->m_pNewDocTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) {
        auto *pTemplate = static_cast<CMultiDocTemplate *>(pContext->m_pNewDocTemplate);
        // Both handles are shared by every child made from this template, so a child must not
        // destroy them.
        m_hMenuShared = pTemplate->m_hMenuShared;
        m_hAccelTable = pTemplate->m_hAccelTable;
    }
    CWnd *pParent = pParentWnd;
    // A parent of another kind becomes null, and Create then looks for the main window instead.
    if (!pParent || !pParent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        pParent = nullptr;
    return Create(nullptr, title, dwDefaultStyle | WS_CHILD, rectDefault, static_cast<CMDIFrameWnd *>(pParent), pContext);
}

// For an MDI child, lpCreateParams points to the MDICREATESTRUCT, not to the context. The context
// lies one step further, in the lParam that Create filled. The plain frame's OnCreate would take
// the wrong structure for a context.
int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    const auto *lpmcs = static_cast<const MDICREATESTRUCTW *>(lpcs->lpCreateParams);
    auto *pContext = lpmcs ? reinterpret_cast<CCreateContext *>(lpmcs->lParam) : nullptr;
    return OnCreateHelper(lpcs, pContext);
}

// The child's parent is the client window and the client's parent is the main frame, hence two
// steps up.
CMDIFrameWnd *CMDIChildWnd::GetMDIFrame() const
{
    HWND hWndClient = ::GetParent(m_hWnd);
    CWnd *pFrame = CWnd::FromHandlePermanent(::GetParent(hWndClient));
    return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd *>(pFrame) : nullptr;
}

// Destroying the child deletes this object, so after MDIDestroy only local variables are used.
BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    CMDIFrameWnd *pFrameWnd = GetMDIFrame();
    // The frame's title is left alone while the child goes.
    DWORD dwStyle = 0;
    // Without FWS_ADDTOTITLE the frame's OnUpdateFrameTitle returns at once, so activation changes
    // during the destruction do not make its caption flicker. The saved style is put back, and the
    // title is then set once.
    if (pFrameWnd) {
        dwStyle = pFrameWnd->GetStyle();
        ::SetWindowLongW(pFrameWnd->m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle & ~FWS_ADDTOTITLE));
    }
    HWND hWndFrame = pFrameWnd ? pFrameWnd->m_hWnd : nullptr;
    MDIDestroy();
    // The frame itself may have gone along with the child.
    if (hWndFrame && ::IsWindow(hWndFrame)) {
        ::SetWindowLongW(hWndFrame, GWL_STYLE, static_cast<LONG>(dwStyle));
        pFrameWnd->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

// These requests go to the client, the child's parent, because it keeps the record of which
// children exist and which is active or maximized. Destroying a child directly would bypass that
// record.
void CMDIChildWnd::MDIDestroy() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIActivate() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIMaximize() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIRestore() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0); }

BOOL CMDIChildWnd::PreTranslateMessage(MSG *pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // A child's accelerators work in its frame's name, where the menu is.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        CMDIFrameWnd *pFrame = GetMDIFrame();
        // Without a table or a main frame the key is left for ordinary handling.
        return hAccel && pFrame && ::TranslateAcceleratorW(pFrame->m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

// MDI children need this default procedure so that maximizing, activation and menu keys work
// together with the client.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
}

// With -1 the child fits in with what is there: if the active child is maximized, this one is
// shown maximized as well, and a minimized child stays minimized. Otherwise a hidden child is
// shown normally and a visible one is left alone.
void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd *pFrameWnd = GetMDIFrame();
    if (nCmdShow == -1 && pFrameWnd) {
        BOOL bMaximized = FALSE;
        pFrameWnd->MDIGetActive(&bMaximized);
        const DWORD dwStyle = GetStyle();
        if (bMaximized || (dwStyle & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (dwStyle & WS_MINIMIZE)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? -1 : SW_SHOWNORMAL;
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    if (pFrameWnd)
        pFrameWnd->MDIActivate(this);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main frame's caption also names the active document, so it is refreshed first, even if
    // this child's own title is not changed.
    if (CMDIFrameWnd *pFrame = GetMDIFrame())
        pFrame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    if (!bAddToTitle)
        return;
    CDocument *pDocument = GetActiveDocument();
    // Window 2 on the document "Report" reads "Report:2". Without a document the child's own title
    // is used, and a window number is added to it as well.
    CString text = pDocument ? pDocument->GetTitle() : m_strTitle;
    if (m_nWindow > 0) {
        CString number;
        number.Format(L":%d", m_nWindow);
        text += number;
    }
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd *pActivateWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd *pFrame = GetMDIFrame();
    if (!pFrame)
        return;
    // m_hMenuShared was taken from the document template in LoadFrame and may be null, in which
    // case activation only refreshes the present menu.
    if (!hMenuAlt)
        hMenuAlt = m_hMenuShared;
    // Along with the menu bar, the client is told which popup is the Window menu, so that its list
    // of children moves to the new menu.
    if (hMenuAlt && bActivate) {
        ::SendMessageW(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
                       reinterpret_cast<LPARAM>(pFrame->GetWindowMenuPopup(hMenuAlt)));
    } else if (!bActivate && !pActivateWnd) {
        // The last child going: the frame's own menu comes back.
        ::SendMessageW(pFrame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrame->m_hMenuDefault), 0);
    } else {
        ::SendMessageW(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

// Runs in both the child losing activation and the one gaining it. Switching from A to B, A gets
// FALSE with B as pActivateWnd and only refreshes the menu; B gets TRUE and installs its own. When
// the last child closes, pActivateWnd is null, and the frame's default menu and plain title
// return.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd *pActivateWnd, CWnd *)
{
    CView *pActiveView = GetActiveView();
    if (!bActivate && pActiveView)
        pActiveView->OnActivateView(FALSE, pActiveView, pActiveView);
    OnUpdateFrameTitle(bActivate || pActivateWnd);
    if (bActivate && pActiveView)
        pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    // Changing the menu through the client does not repaint the bar, so this makes the change
    // visible.
    if (CMDIFrameWnd *pFrame = GetMDIFrame())
        pFrame->DrawMenuBar();
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

CMiniFrameWnd::CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT &rect,
                           CWnd *pParentWnd, UINT nID)
{
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

// Goes straight to CWnd's creation with no context, so the frame starts without a view. The rect
// must hold real coordinates, as the default-position value is not treated specially: 10, 20, 110,
// 60 gives 100 by 40.
BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    m_strTitle = lpWindowName ? lpWindowName : L"";
    // A tool window: small caption, no taskbar entry; a child draws its own.
    dwStyle &= ~(MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME | MFS_MOVEFRAME | MFS_BLOCKSYSMENU);
    if (!(dwStyle & WS_CHILD))
        dwExStyle |= WS_EX_TOOLWINDOW;
    // Windows reads this argument as a control ID for a child but as a menu handle for any other
    // window, so nID is passed only for a child.
    HMENU idOrMenu = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    return CWnd::CreateEx(dwExStyle, lpClassName ? lpClassName : mfcwnd::FrameOrViewClass(), lpWindowName, dwStyle,
                          rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                          idOrMenu);
}

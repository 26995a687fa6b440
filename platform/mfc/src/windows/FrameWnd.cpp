/*
 * Runs a top-level frame window: its creation, its view, control bars, menus, title, status
 * prompts and closing. Creation flows from LoadFrame through Create to OnCreateHelper, which makes
 * the view and lays out the client area; InitialUpdateFrame later activates that view and shows
 * the frame. Commands go to the active view, then the frame, then the application, so most
 * behaviour hangs on m_pViewActive. The view and the bars are found by child window ID. Layout and
 * title work can be put off through m_nIdleFlags, which the idle handler empties.
 */
#include "WndState.h"
#include "afxpriv.h"
#include "afxbars.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_INITMENU()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_DROPFILES()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CFrameWnd::OnToolTipText)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable && m_hAccelTable != GetDefaultAccelerator())
        m_hAccelTable = nullptr;
}

BOOL CFrameWnd::IsFrameWnd() const { return TRUE; }

// The window owns its C++ object: once the window is gone the object deletes itself. Frames must
// therefore be made with new, and no pointer to one may be used after its window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = mfcwnd::FrameOrViewClass();
    // Titles read "document - application".
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

// Only rect.left is tested for CW_USEDEFAULT; the size then becomes CW_USEDEFAULT too, because
// subtracting that value from the right edge would overflow an int. An explicit rect of 10, 20,
// 110, 220 gives a window 100 wide and 200 high.
BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                       CWnd *pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext *pContext)
{
    HMENU hMenu = nullptr;
    // A menu the resources do not have leaves the frame without one (the
    // program may set it); it does not stop the frame.
    if (lpszMenuName)
        hMenu = ::LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
    m_strTitle = lpszWindowName ? lpszWindowName : L"";
    const bool useDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  useDefault ? CW_USEDEFAULT : rect.right - rect.left, useDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, hMenu, pContext)) {
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

// One resource ID names the title string, the menu and the accelerator table. A missing string or
// table does not fail the call; only a failed Create does.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext)
{
    m_nIDHelp = nIDResource;
    CString strFullString;
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    // Create assigns m_strTitle from the pointer it is given, so it gets a separate CString rather
    // than a pointer into the member being assigned.
    const CString title = m_strTitle;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEW(nIDResource), 0, pContext))
        return FALSE;
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(MAKEINTRESOURCEW(nIDResource));
    // With a context, the caller still has a document to attach, and InitialUpdateFrame sends this
    // message later. Without one nobody else would, so the views get it now.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // A frame takes one table only. A second call fails and keeps the first table.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    return OnCreateHelper(lpcs, static_cast<CCreateContext *>(lpcs->lpCreateParams));
}

// Returning -1 makes Windows abandon the window, so a client area that cannot be made stops the
// whole frame.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext *pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // Posted, not sent, so the idle prompt is set once messages are being pumped and creation is
    // over.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    // Must follow OnCreateClient: CreateView makes the view with an empty rectangle, and this
    // gives it its real size.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext *pContext)
{
    // No context or no view class is not an error; the frame simply starts without a view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd *CFrameWnd::CreateView(CCreateContext *pContext, UINT nID)
{
    // The cast is unchecked, so m_pNewViewClass must name a class derived from CWnd. CreateObject
    // returns null if the class cannot be created dynamically.
    auto *pView = static_cast<CWnd *>(pContext->m_pNewViewClass->CreateObject());
    if (!pView)
        return nullptr;
    // A view that fails to be made deletes itself.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return pView;
}

CDocument *CFrameWnd::GetActiveDocument()
{
    CView *pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView *pViewNew, BOOL bNotify)
{
    CView *pViewOld = m_pViewActive;
    // Setting the same view again sends no notices.
    if (pViewNew == pViewOld)
        return;
    // While the old view hears of its deactivation, m_pViewActive is null, so code it calls finds
    // no active view instead of one that is half switched. The new view is stored before its own
    // notice, so it already finds itself active.
    m_pViewActive = nullptr;
    if (bNotify && pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CFrameWnd *CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means keep the present state. A hidden frame is shown normally and a minimized one
    // restored; a visible one stays at -1 and is only brought to the top.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        if (!(GetStyle() & WS_CHILD))
            SetActiveWindow();
    }
    BringWindowToTop();
}

// Finishes a frame after its document is attached. The order matters: choose the view, let the
// views initialize, show the frame, then tell the view it is active.
void CFrameWnd::InitialUpdateFrame(CDocument *pDoc, BOOL bMakeVisible)
{
    CView *pView = nullptr;
    if (!GetActiveView()) {
        CWnd *pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView *>(pWnd);
            // No notice yet, because the view has not had WM_INITIALUPDATE; OnActivateView follows
            // below once it has. If a view was already active, pView stays null and both notices
            // are skipped.
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView)
            pView->OnActivateFrame(WA_INACTIVE, this);
        int nCmdShow = -1;
        CWinApp *pApp = AfxGetApp();
        // The first frame, shown before the application has a main window, takes the show state
        // the program was started with. It is reset to -1 so that it is used once.
        if (pApp && !pApp->m_pMainWnd) {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView)
            pView->OnActivateView(TRUE, pView, pView);
    }
    // The title comes last because it contains m_nWindow, the number that tells several windows on
    // one document apart.
    if (pDoc)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// Entering preview saves the menu, accelerators, focus and visible bars in pState; leaving puts
// them back. The same pState must be passed both times, since nothing is kept in the frame.
void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState *pState)
{
    if (!pState)
        return;
    // Bars are remembered by a bit of their ID, so only those with one go.
    auto bitOf = [](const CControlBar *pBar) -> DWORD {
        // The bit is the distance from the first bar ID: AFX_IDW_CONTROLBAR_FIRST + 3 gives 1 <<
        // 3, or 8. IDs outside the 32 that fit in a DWORD give 0.
        const UINT nID = static_cast<UINT>(pBar->GetDlgCtrlID());
        return nID >= AFX_IDW_CONTROLBAR_FIRST && nID < AFX_IDW_CONTROLBAR_FIRST + 32
            ? DWORD(1) << (nID - AFX_IDW_CONTROLBAR_FIRST)
            : 0;
    };
    CWnd *pMainPane = GetDlgItem(static_cast<int>(pState->nIDMainPane));
    if (bPreview) {
        pState->hMenu = ::GetMenu(m_hWnd);
        ::SetMenu(m_hWnd, nullptr);
        pState->hAccelTable = m_hAccelTable;
        // Without this, the frame's shortcut keys would still fire commands during preview.
        m_hAccelTable = nullptr;
        pState->hWndFocus = ::GetFocus();
        pState->dwStates = 0;
        for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
            auto *pBar = static_cast<CControlBar *>(m_listControlBars.GetNext(pos));
            const DWORD bit = bitOf(pBar);
            // The status bar stays in view. Bars already hidden are not recorded, so leaving
            // preview does not bring them up.
            if (!bit || pBar->GetDlgCtrlID() == AFX_IDW_STATUS_BAR || !pBar->IsWindowVisible())
                continue;
            pState->dwStates |= bit;
            pBar->ShowWindow(SW_HIDE);
        }
        if (pMainPane)
            pMainPane->ShowWindow(SW_HIDE);
    } else {
        if (pMainPane)
            pMainPane->ShowWindow(SW_SHOW);
        for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
            auto *pBar = static_cast<CControlBar *>(m_listControlBars.GetNext(pos));
            if (pState->dwStates & bitOf(pBar))
                pBar->ShowWindow(SW_SHOWNOACTIVATE);
        }
        ::SetMenu(m_hWnd, pState->hMenu);
        m_hAccelTable = pState->hAccelTable;
        // The window that had the focus may have been destroyed during the preview.
        if (pState->hWndFocus && ::IsWindow(pState->hWndFocus))
            ::SetFocus(pState->hWndFocus);
    }
    RecalcLayout();
}

// ---------------------------------------------------------------------------
// Routing

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    // The active view first (it passes on to its document), then the frame,
    // last the application.
    CView *pView = GetActiveView();
    // The first target that handles the command ends the search, so a view's handler hides one for
    // the same ID in the frame or the application.
    if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp *pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command while a menu tracks clears the prompt it showed.
    if (lParam == 0 && m_nIDTracking) {
        m_nIDTracking = 0;
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
    return CWnd::OnCommand(wParam, lParam);
}

// PreTranslateMessage gets its table through this method, so an override can supply another one.
HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

BOOL CFrameWnd::PreTranslateMessage(MSG *pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Only keyboard messages can match an accelerator. The resulting command is sent to this frame
    // and so takes the same route as a menu command.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        return hAccel && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Layout and bars

void CFrameWnd::RecalcLayout(BOOL)
{
    // Cleared first, since a layout done now also settles one that was waiting for idle time. A
    // waiting title update keeps its flag.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // The bars take their strips along the edges, and the child with the ID AFX_IDW_PANE_FIRST
    // fills what is left.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

// A named dock bar sets the side directly, without consulting the allowed styles. Any other ID,
// including the default, has a side chosen from them.
void CFrameWnd::DockControlBar(CControlBar *pBar, UINT nDockBarID, LPCRECT)
{
    DWORD align = 0;
    switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: align = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: align = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: align = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: align = CBRS_ALIGN_RIGHT; break;
    default: {
        // The first side both the bar and the frame allow.
        const DWORD allowed = (pBar->m_dwDockStyle ? pBar->m_dwDockStyle : CBRS_ALIGN_ANY)
                              & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
        // Sides are tried in the order top, bottom, left, right. A bar allowing left and right in
        // a frame allowing all four goes left. A zero style on either part counts as no
        // restriction.
        for (DWORD side : { static_cast<DWORD>(CBRS_ALIGN_TOP), static_cast<DWORD>(CBRS_ALIGN_BOTTOM),
                            static_cast<DWORD>(CBRS_ALIGN_LEFT), static_cast<DWORD>(CBRS_ALIGN_RIGHT) })
            if (allowed & side) {
                align = side;
                break;
            }
        break;
    }
    }
    // No side in common, such as a top-only bar in a bottom-only frame: the bar is left as it was.
    if (!align)
        return;
    pBar->m_pDockSite = this;
    pBar->SetBarStyle((pBar->GetBarStyle() & ~CBRS_ALIGN_ANY) | align);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar *pBar, CPoint, DWORD)
{
    // Floating bars are not there yet: the bar stays docked where it is.
    DockControlBar(pBar);
}

void CFrameWnd::ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar)
        return;
    // SW_SHOWNOACTIVATE keeps the focus where the user is working.
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

CControlBar *CFrameWnd::GetControlBar(UINT nID)
{
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto *pBar = static_cast<CControlBar *>(m_listControlBars.GetNext(pos));
        // A bar whose window is not made yet, or is already gone, has no ID to compare and is
        // passed over.
        if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    }
    return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar *pBar)
{
    // Adding a bar twice keeps one entry, so a single RemoveControlBar is enough to drop it.
    if (!m_listControlBars.Find(pBar))
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar *pBar)
{
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

CWnd *CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

// Sent rather than posted, so the caller's text need only live until the call returns.
void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText)); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

// A command's string has the form "prompt\ntip". From "Open a file\nOpen" this takes "Open a
// file", while OnToolTipText takes "Open". The program's own string wins over the framework's, and
// an ID found in neither gives an empty prompt.
void CFrameWnd::GetMessageString(UINT nID, CString &rMessage) const
{
    CString full;
    if (full.LoadString(nID) || AfxLoadFrameworkString(nID, full))
        AfxExtractSubString(rMessage, full, 0);
    else
        rMessage.Empty();
}

// ---------------------------------------------------------------------------
// Title and menus

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Frames without FWS_ADDTOTITLE keep whatever title they have.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument *pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString text;
    CString number;
    // With m_nWindow 2, document "Report" and title "App", the prefix style gives "Report:2 - App"
    // and the other gives "App - Report:2". Without a document name the number is dropped and just
    // "App" remains.
    if (m_nWindow > 0)
        number.Format(L":%d", m_nWindow);
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (lpszDocName && *lpszDocName)
            text = CString(lpszDocName) + number + L" - ";
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (lpszDocName && *lpszDocName)
            text += L" - " + CString(lpszDocName) + number;
    }
    CString current;
    GetWindowText(current);
    // Setting the caption only when it changes avoids needless repainting.
    if (current != text)
        SetWindowText(text);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (!hMenuAlt)
        hMenuAlt = m_hMenuDefault;
    ::SetMenu(m_hWnd, hMenuAlt);
}

// ---------------------------------------------------------------------------
// Handlers

void CFrameWnd::OnDestroy()
{
    // The default menu goes with the window; a shared one must not.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    // Bars may outlive the frame as C++ objects, so each one's link back to it is cut before the
    // list is emptied.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;)
        static_cast<CControlBar *>(m_listControlBars.GetNext(pos))->m_pDockSite = nullptr;
    m_listControlBars.RemoveAll();
    CWnd::OnDestroy();
}

// Every early return before a document is closed is a refusal: the user kept a document open, and
// the window stays.
void CFrameWnd::OnClose()
{
    CDocument *pDocument = GetActiveDocument();
    if (pDocument && !pDocument->CanCloseFrame(this))
        return;
    CWinApp *pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // Closing the main window closes every document first.
        if (!pDocument && !pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
        // This frame was the main window, so a null m_pMainWnd means it went down with its
        // documents. The object may be deleted, and no member may be used from here on.
        if (!pApp->m_pMainWnd)
            return;
    }
    if (pDocument && pDocument->m_bAutoDelete) {
        // The last frame of a document closes the document.
        bool otherFrame = false;
        // Looks for a view of this document living in another frame; one is enough to keep the
        // document open.
        for (POSITION pos = pDocument->GetFirstViewPosition(); pos;) {
            CView *pView = pDocument->GetNextView(pos);
            if (pView->GetParentFrame() != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame) {
            // Closing the document takes its frames with it, this one included, so DestroyWindow
            // must not follow.
            pDocument->OnCloseDocument();
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client size, and laying out for it would squeeze the view
    // and bars to nothing.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC *pDC)
{
    // The view covering the client area paints it.
    if (m_pViewActive)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd *pOldWnd)
{
    // The frame itself takes no typing, so the focus is handed on to the view.
    if (m_pViewActive)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    CView *pActiveView = GetActiveView();
    if (nState != WA_INACTIVE && !bMinimized && pActiveView)
        pActiveView->OnActivateFrame(nState, this);
}

void CFrameWnd::OnInitMenu(CMenu *pMenu) { CWnd::OnInitMenu(pMenu); }

// Brings a menu up to date just before it opens, by asking the command route about each item in
// turn.
void CFrameWnd::OnInitMenuPopup(CMenu *pMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // a separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A popup item follows the first command of its menu.
            state.m_pSubMenu = pMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            // An empty submenu, or one starting with a separator or another popup, offers no
            // command to follow and is left alone.
            if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0
                || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.DoUpdate(this, TRUE);
        } else {
            state.m_pSubMenu = nullptr;
            // With m_bAutoMenuEnable set, a command nobody handles is greyed. IDs from 0xF000 up
            // are exempt.
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // An update may have added or removed items (the recent-file list).
        const UINT nCount = pMenu->GetMenuItemCount();
        // If items were removed, the index moves back by as many. At index 4 of 8, a drop to 6
        // sets it to 2, and the loop goes on at 3, where the item once at 5 now stands. Items
        // still bearing the ID just updated are passed over.
        if (nCount < state.m_nIndexMax) {
            state.m_nIndex -= (state.m_nIndexMax - nCount);
            while (state.m_nIndex < nCount && pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = nCount;
    }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Flags of 0xFFFF with no menu mean that the menu has closed. m_nIDTracking stays nonzero, so
    // a command chosen from it still makes OnCommand reset the prompt.
    if (nFlags == 0xFFFF && !hSysMenu) {
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        return;
    }
    // Separators, popups and the system menu have no prompt here, so the last one stays on
    // display.
    if (nItemID != 0 && !(nFlags & (MF_SEPARATOR | MF_POPUP | MF_SYSMENU))) {
        m_nIDTracking = nItemID;
        SetMessageText(nItemID);
    }
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo)
{
    SetActiveWindow();
    CWinApp *pApp = AfxGetApp();
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT nFiles = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nFiles; ++i) {
        wchar_t file[4096];
        if (::DragQueryFileW(hDropInfo, i, file, 4096))
            pApp->OpenDocumentFile(file);
    }
    ::DragFinish(hDropInfo);
}

BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp *pApp = AfxGetApp();
    // Only the main window asks about saving. Other frames agree at once, so the user is not asked
    // once per frame.
    if (pApp && pApp->m_pMainWnd == this)
        return pApp->SaveAllModified();
    return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    // FALSE means the session goes on after all, so nothing may be closed.
    if (!bEnding)
        return;
    CWinApp *pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        pApp->CloseAllDocuments(TRUE);
        // Windows may end the process once this message has been answered, so the exit work cannot
        // wait for the message loop to finish.
        pApp->ExitInstance();
    }
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd *pMessageBar = GetMessageBar();
    if (pMessageBar) {
        CString message;
        LPCTSTR text = reinterpret_cast<LPCTSTR>(lParam);
        // Given text wins over an ID. With neither, the status bar is cleared.
        if (!text && wParam) {
            GetMessageString(static_cast<UINT>(wParam), message);
            text = message;
        }
        pMessageBar->SetWindowText(text ? text : L"");
    }
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Both jobs were put off by setting flags, so several requests between two idle moments cost
    // one update each.
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout)
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI *pCmdUI)
{
    CControlBar *pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar) {
        // Reads the bar's own style bit, which stays set even while the frame around it is hidden.
        pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
        return;
    }
    pCmdUI->ContinueRouting();
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar *pBar = GetControlBar(nID);
    // FALSE tells the command route that this was not handled, so another target may take it.
    if (!pBar)
        return FALSE;
    ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *pTTT = reinterpret_cast<NMTTDISPINFOW *>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    // With this flag idFrom holds a window handle, as it does for a tip on a control, and the
    // command ID has to be read from that window.
    if (pTTT->uFlags & TTF_IDISHWND)
        nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
    CString tip;
    if (nID) {
        CString full;
        // The tip is the part of the command's prompt after the newline.
        if (full.LoadString(static_cast<UINT>(nID)))
            AfxExtractSubString(tip, full, 1, L'\n');
    }
    // wcsncpy writes no terminator when the text fills the space, so one place is held back and
    // the last element is set to zero. Longer tips are cut.
    wcsncpy(pTTT->szText, tip, _countof(pTTT->szText) - 1);
    pTTT->szText[_countof(pTTT->szText) - 1] = 0;
    pTTT->lpszText = pTTT->szText;
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI *pCmdUI)
{
    int nVK;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: nVK = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: nVK = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: nVK = VK_SCROLL; break;
    default: pCmdUI->ContinueRouting(); return;
    }
    // The low bit of GetKeyState is the toggle state, so the pane lights up while the lock is on,
    // not while the key is held.
    pCmdUI->Enable(::GetKeyState(nVK) & 1);
}

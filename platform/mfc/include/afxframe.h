// Frame windows: the main frame, the multiple-document frame and its child
// frames, and the small tool frame. A frame lays out its control bars and
// its pane, routes commands to its active view and document, and keeps its
// title and menus in step with the active document.
#pragma once
#include "afxdocview.h"

// Builds main, MDI and tool frames on one base, CFrameWnd, which holds the active view, the
// control bars, the title and a set of idle flags. Creation hands a CCreateContext from Create or
// LoadFrame towards OnCreateClient and CreateView, where the view comes in. The MDI frame adds a
// client window and sends it messages to activate and arrange the child frames, each of which has
// its own active view. Title and layout work can be put off by setting bits in m_nIdleFlags.
class CControlBar;
class CMDIChildWnd;
class CStatusBar;
struct CPrintPreviewState;

// Frame styles (the low bits of the window style, unused by frames otherwise).
#define FWS_ADDTOTITLE 0x00008000L
// The FWS_ bits together make 0xE000 and the MFS_ bits at the end of this header make 0x1F00, so
// both sets fit in one window style without overlapping. A new bit must keep clear of both.
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT &rect = rectDefault, CWnd *pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext *pContext = nullptr);
    // Title, menu and accelerators from the resources of nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd *pParentWnd = nullptr, CCreateContext *pContext = nullptr);
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    CWnd *CreateView(CCreateContext *pContext, UINT nID = 0xE900);

    // Active view and document.
    virtual CDocument *GetActiveDocument();
    CView *GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView *pViewNew, BOOL bNotify = TRUE);
    // Virtual because CMDIFrameWnd overrides it: code that wants the frame in use has to ask here
    // and not assume that the main frame is the one.
    virtual CFrameWnd *GetActiveFrame();
    // -1 is not one of the SW_ constants, which start at 0, so the default can mean that the
    // caller has no show state in mind.
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument *pDoc, BOOL bMakeVisible);
    BOOL IsFrameWnd() const override;

    // Layout and control bars.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar *pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void FloatControlBar(CControlBar *pBar, CPoint point, DWORD dwStyle = 0x2000L);
    void ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL bDelay);
    CControlBar *GetControlBar(UINT nID);
    void AddControlBar(CControlBar *pBar);
    void RemoveControlBar(CControlBar *pBar);
    virtual CWnd *GetMessageBar();
    void SetMessageText(LPCTSTR lpszText);
    // A literal 0 converts equally well to a string pointer and to UINT, so SetMessageText(0) does
    // not compile; write 0u to reach this overload.
    void SetMessageText(UINT nID);
    virtual void GetMessageString(UINT nID, CString &rMessage) const;

    // Title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    CString GetTitle() const { return m_strTitle; }
    // Changes only m_strTitle. The window's caption is not touched here, so a title update has to
    // follow, for example through DelayUpdateFrameTitle.
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    virtual HACCEL GetDefaultAccelerator();
    // Repeated requests before the next idle pass set the same bit, so they cost no more than one.
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
    // TRUE sets 8 | 4 = 12 and FALSE sets 8. Bits are only added, so a later call with FALSE does
    // not withdraw an earlier request to notify: 12 | 8 is still 12.
    void DelayRecalcLayout(BOOL bNotify = TRUE) { m_nIdleFlags |= (idleLayout | (bNotify ? idleNotify : 0)); }

    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Runs when the window handle is already gone, so an override must not make calls that need
    // the window.
    void PostNcDestroy() override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext *pContext);
    // Gives the frame over to a print preview and back: the menu,
    // accelerators, tool bars and main pane go while the preview shows (the
    // status bar stays for its messages), and what was there comes back.
    virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState *pState);

    BOOL m_bAutoMenuEnable { TRUE };
    HMENU m_hMenuDefault { nullptr };
    HACCEL m_hAccelTable { nullptr };
    CPtrList m_listControlBars;
    int m_nWindow { -1 };      // the frame's number in its document's title, -1 for none
    UINT m_nIDHelp { 0 };
    CString m_strTitle;

    // Each value is a separate bit so that requests can add up in m_nIdleFlags; renumbering must
    // keep them powers of two.
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    UINT m_nIdleFlags { 0 };

protected:
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext *pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg void OnSetFocus(CWnd *pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized);
    afx_msg void OnInitMenu(CMenu *pMenu);
    afx_msg void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI *pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg void OnUpdateKeyIndicator(CCmdUI *pCmdUI);

    // A borrowed pointer, null while no view is active, so callers of GetActiveView must test it.
    // It has to be reset before the view it names is deleted, or it would dangle.
    CView *m_pViewActive { nullptr };
    DWORD m_dwDockStyle { 0 };
    UINT m_nIDTracking { 0 };
    friend class CView;
    friend class CWnd;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd *pParentWnd = nullptr, CCreateContext *pContext = nullptr) override;
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu *pWindowMenu);
    virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);
    CMDIChildWnd *MDIGetActive(BOOL *pbMaximized = nullptr) const;
    // Goes to the client window, not to the child: in Win32 the client manages activation and
    // tells the children involved.
    void MDIActivate(CWnd *pWndActivate) { ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->GetSafeHwnd()), 0); }
    // A wParam of 0 names no child, so the client steps from the active one.
    void MDINext() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
    // The same message as MDINext; the nonzero lParam reverses the direction.
    void MDIPrev() { ::SendMessageW(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
    // wParam 0 leaves out MDITILE_SKIPDISABLED, so disabled children are arranged too.
    void MDICascade() { ::SendMessageW(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
    // nType is passed on as it is, so MDITILE_SKIPDISABLED can be combined with the direction.
    void MDITile(int nType = MDITILE_HORIZONTAL) { ::SendMessageW(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0); }
    void MDIIconArrange() { ::SendMessageW(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
    void MDIMaximize(CWnd *pWnd) { ::SendMessageW(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0); }
    CMenu *MDISetMenu(CMenu *pFrameMenu, CMenu *pWindowMenu);

    CFrameWnd *GetActiveFrame() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    // Win32 wants an MDI frame's unhandled messages to go to DefFrameProc with the client's
    // handle, which the general default procedure does not know about.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext *pContext) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameMenu(HMENU hMenuAlt) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    HACCEL GetDefaultAccelerator() override;

    // Null until the client window exists. The inline MDI calls above do not test it, and a
    // message sent to a null handle reaches no window, so they have no effect before then.
    HWND m_hWndMDIClient { nullptr };

protected:
    // Not an override, as the base OnSize is not virtual. The message map picks the handler, so it
    // needs an entry in this class's own map.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowNew();
    afx_msg BOOL OnMDIWindowCmd(UINT nID);
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI *pCmdUI);

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();

    // The parent type and the missing menu and extended style parameters make this a new virtual
    // that hides CFrameWnd::Create. A call through a CFrameWnd pointer reaches the base version
    // instead.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT &rect = rectDefault,
                        CMDIFrameWnd *pParentWnd = nullptr, CCreateContext *pContext = nullptr);
    // Style and parent have no defaults here, unlike in CFrameWnd. Defaults follow the static
    // type, so a call through a CFrameWnd pointer that omits them passes the overlapped style and
    // a null parent to this override.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext = nullptr) override;
    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // Hides the base OnUpdateFrameMenu(HMENU) and does not override it, since the parameters
    // differ.
    void OnUpdateFrameMenu(BOOL bActive, CWnd *pActiveWnd, HMENU hMenuAlt);

    CMDIFrameWnd *GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

    HMENU m_hMenuShared { nullptr };

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd *pActivateWnd, CWnd *pDeactivateWnd);

    DECLARE_MESSAGE_MAP()
};

// A small frame with a thin caption, for tool windows.
class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    // Neither virtual nor an override: it hides CFrameWnd::Create, ends in a window ID and takes
    // no CCreateContext, so no view class can be passed this way.
    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT &rect,
                CWnd *pParentWnd = nullptr, UINT nID = 0);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT &rect,
                  CWnd *pParentWnd = nullptr, UINT nID = 0);
};

#define MFS_SYNCACTIVE 0x00000100L
#define MFS_4THICKFRAME 0x00000200L
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L
#define MFS_BLOCKSYSMENU 0x00001000L

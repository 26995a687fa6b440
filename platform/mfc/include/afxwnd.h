// CWnd: a C++ object attached to a window handle, receiving the window's
// messages through its message map; and CMenu over menu handles.
#pragma once
#include "afxcmd.h"
#include <atltypes.h>

// Wraps window and menu handles in C++ objects whose inline members hand the stored handle to the
// matching Win32 call. A window's messages enter at AfxWndProc, go to the object's WindowProc and
// its message map, and a handler that wants the standard behaviour passes them on through
// Default(). Calls that answer another window go through FromHandle, which may make a temporary
// object, so such a pointer is for use at once and not for keeping. An object needs a window or
// menu, created or attached, before the wrappers have anything to work on.
class CScrollBar;
class CCreateContext;

// The framework's window procedure: every window attached to a CWnd is
// subclassed to it; it calls the object's WindowProc.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// A friend of CWnd, so it can reach the protected m_pfnSuper and m_hWndOwner.
LRESULT AFXAPI AfxCallWndProc(CWnd *pWnd, HWND hWnd, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0);
// Attaches the next window this thread creates to pWnd, as soon as it exists.
void AFXAPI AfxHookWindowCreate(CWnd *pWnd);
// Pairs with AfxHookWindowCreate. A hook waits for the next window of the thread, so one left in
// place after a failed creation would attach pWnd to an unrelated window.
BOOL AFXAPI AfxUnhookWindowCreate();
// A window class of the framework's procedure with these traits; the name
// stays valid until the next call on the thread.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                   HICON hIcon = nullptr);
// Unlike AfxRegisterWndClass, the caller fills in the whole structure, the class name and window
// procedure included.
BOOL AFXAPI AfxRegisterClass(WNDCLASS *lpWndClass);
// Deletes the temporary objects FromHandle made for windows without one.
void AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);

class CDataExchange;
class CFont;
// Keeps the handle, the procedure to pass messages on to and an owner. Text, styles, position and
// the like stay with the window and are asked for on each call, so the object has no copy of them
// to go stale.
class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null while no window is attached. The inline wrappers pass it on without testing it, so
    // having a window is the caller's part.
    HWND m_hWnd { nullptr };
    operator HWND() const { return this == nullptr ? nullptr : m_hWnd; }
    HWND GetSafeHwnd() const { return this == nullptr ? nullptr : m_hWnd; }
    // Compares handles, not objects: a temporary object and the window's own object are equal, and
    // so are two objects that have no window.
    BOOL operator==(const CWnd &wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd &wnd) const { return wnd.m_hWnd != m_hWnd; }

    // The object of a window: its own, or a temporary one deleted at idle time.
    static CWnd *PASCAL FromHandle(HWND hWnd);
    // Makes no temporary object, so null means that the window has no object of its own. Use it
    // where the answer will be cast to a derived class, as a temporary object is a plain CWnd.
    static CWnd *PASCAL FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    // Parts the object from the window without destroying the window; the caller gets the handle
    // and the care of it.
    HWND Detach();
    // Takes over a window that already exists, such as a control made by a dialog. Its former
    // procedure is kept, so that messages the object does not handle still reach the control's own
    // code.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd *pParent);
    // Undoes SubclassWindow: the former procedure goes back into the window, and the window lives
    // on without this object.
    HWND UnsubclassWindow();

    // Creation.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                        CWnd *pParentWnd, UINT nID, CCreateContext *pContext = nullptr);
    // The last handle parameter has two uses, as in CreateWindowEx: a menu for a top-level window,
    // or the control id, cast to HMENU, for a child. The overload below takes the id as a plain
    // number.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // Runs before the window exists, so changes to cs shape the window about to be made. FALSE
    // stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT &cs);
    virtual void PreSubclassWindow();
    // The last call an object gets for its window, after the handle is gone. Classes whose objects
    // live on the heap delete themselves here, so nothing may touch the object after it.
    virtual void PostNcDestroy();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessageW(m_hWnd, message, wParam, lParam); }
    // Returns before the message is handled, so whatever wParam or lParam points to must still
    // exist later. A local buffer suits SendMessage, which waits for the answer, but not this.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessageW(m_hWnd, message, wParam, lParam); }
    // Waits like SendMessage when the window belongs to the calling thread, and returns at once
    // when it belongs to another.
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const { return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam); }
    // bDeep goes on to the children of children; bOnlyPerm leaves out windows that have no object
    // of their own.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    // Climbs from the message's window through its parents to hWndStop, offering the message to
    // each object's PreTranslateMessage. The first TRUE ends the walk, and the message is then not
    // dispatched.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG *pMsg);
    // Repeats the message being handled with its original parameters, so arguments a handler has
    // changed have no effect here. To pass on changed values, call DefWindowProc with them.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE means that the message was handled and *pResult holds the answer; on FALSE, WindowProc
    // goes on to DefWindowProc.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    // The low word of wParam is the command id and the high word the notification code; lParam is
    // the control's handle, or 0 for a menu or accelerator.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    // Called on the child for a message its parent received, so that a control class can answer
    // its own notifications. TRUE keeps the parent from handling it as well.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT *pResult = nullptr);
    // Answers the address of the slot, not the procedure itself, so a caller can store into it as
    // well as read it.
    virtual WNDPROC *GetSuperWndProcAddr();
    // Tool bars and status bars of this window update their items.
    void UpdateDialogControls(CCmdTarget *pTarget, BOOL bDisableIfNoHndler);

    // Styles.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    // Removes first and adds second, so a bit in both ends up set: style 5 with 4 removed and 2
    // added gives 3. FALSE can simply mean that the style was already so. Nonzero nFlags also go
    // to SetWindowPos, which is how a changed border gets redrawn.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Answers the former id, since that is what SetWindowLongPtr returns.
    int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }
    // Takes the parents into account: a child with WS_VISIBLE inside a hidden parent answers
    // FALSE.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // The result is the former state, nonzero if the window was disabled before the call, and not
    // a sign of success.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd *pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
    virtual BOOL IsFrameWnd() const;

    // Text and font.
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    // nMaxCount counts characters with the closing null, so a buffer of 10 receives at most 9
    // characters of text.
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount); }
    void GetWindowText(CString &rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // The window uses the font without owning it: the caller keeps the font alive while the window
    // has it, and deletes it afterwards.
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw); }
    HFONT GetFontHandle() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    void SetFont(CFont *pFont, BOOL bRedraw = TRUE);
    // The window's font as a temporary object; null when it has none.
    CFont *GetFont() const;

    // Size and position.
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    // Left and top come back as 0, so right and bottom are the client width and height.
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd *pwndTo, LPPOINT lpPoint, UINT nCount) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount); }
    // Treats the rectangle as two points, (left, top) and (right, bottom), which lie one after the
    // other in a RECT; hence the cast and the count of 2.
    void MapWindowPoints(CWnd *pwndTo, LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(lpRect), 2); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
    // Turns edges into a size: {10, 20, 110, 70} becomes position 10, 20 with width 100 and height
    // 50.
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) { MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint); }
    BOOL SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Answers whether the window was visible before the call, not whether the call worked.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    // The structure goes straight through, so the caller sets its length field first, as Win32
    // asks.
    BOOL GetWindowPlacement(WINDOWPLACEMENT *lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT *lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    void CenterWindow(CWnd *pAlternateOwner = nullptr);
    // Lays out the control bars and the pane between them (WM_SIZEPARENT).
    enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
    // The bars with ids from nIDFirst to nIDLast take their strips in turn, and nIDLeftOver gets
    // the rest: in a client area 300 high, a bar of 30 at the top leaves the pane 270, starting at
    // 30. reposQuery works out that rest into lpRectParam and moves nothing. lpRectClient stands
    // in for the real client area.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

    // Relations.
    CWnd *GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // The result is the former parent, not the new one.
    CWnd *SetParent(CWnd *pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
    // Answers the window given to SetOwner, or the parent when none was set.
    CWnd *GetOwner() const;
    // Records a handle in this object alone; the system's own owner relation stays as it was.
    void SetOwner(CWnd *pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }
    CWnd *GetTopLevelParent() const;
    CWnd *GetTopLevelOwner() const;
    CFrameWnd *GetParentFrame() const;
    CFrameWnd *GetTopLevelFrame() const;
    CFrameWnd *EnsureParentFrame() const;
    // Looks among direct children only; GetDescendantWindow also searches deeper.
    CWnd *GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

    // The dialog item helpers.
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
    {
        return static_cast<int>(::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount));
    }
    int GetDlgItemText(int nID, CString &rString) const;
    // bSigned decides how the bits are read: 0xFFFFFFFF shows as -1 when TRUE and as 4294967295
    // when FALSE.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    // A result of 0 may be a real zero or text that is no number; lpTrans tells them apart. A
    // negative number comes back in the unsigned type, -5 as 0xFFFFFFFB, so cast the result to
    // int.
    UINT GetDlgItemInt(int nID, BOOL *lpTrans = nullptr, BOOL bSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    // Not a plain yes or no: a three-state button can answer 2, for indeterminate, which also
    // tests as true.
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
    {
        ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
    }
    // The id of the checked button of the range, 0 for none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }

    // Data exchange: DoDataExchange moves the members to the controls
    // (FALSE) or back with validation (TRUE); a failed validation answers
    // FALSE with the focus on the failing control.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Called by UpdateData, which supplies the direction in pDX; not meant to be called directly.
    // An override calls its base class too, so that inherited members are exchanged.
    virtual void DoDataExchange(CDataExchange *pDX);

    CWnd *GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    CWnd *GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd *GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd *GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
    // Takes client coordinates, unlike WindowFromPoint, which takes screen coordinates. Where no
    // child lies under a point of the client area, the answer is this window itself.
    CWnd *ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
    static CWnd *PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    static CWnd *PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd *SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd *PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd *PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    // Answers the window that had the focus before, which may be null; SetActiveWindow and
    // SetCapture report the former holder likewise.
    CWnd *SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd *PASCAL GetCapture() { return FromHandle(::GetCapture()); }
    CWnd *SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd *PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd *PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) { return FromHandle(::FindWindowW(lpszClassName, lpszWindowName)); }
    CWnd *GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }

    // Painting.
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    // Paints nothing yet: the area joins the update region and is drawn at a later WM_PAINT. A
    // null rectangle means the whole client area.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void InvalidateRgn(HRGN hRgn, BOOL bErase = TRUE) { ::InvalidateRgn(m_hWnd, hRgn, bErase); }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    // Sends WM_PAINT straight to the window, past the message queue, and does nothing when the
    // update region is empty.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hRgnUpdate = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, flags);
    }
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
    // Switching drawing back on does not show what changed meanwhile, so follow SetRedraw(TRUE)
    // with Invalidate.
    void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw); }
    CDC *GetDC();
    CDC *GetWindowDC();
    // Gives back what GetDC or GetWindowDC lent; each successful call of those needs one of these.
    int ReleaseDC(CDC *pDC);
    // For use while handling WM_PAINT, with EndPaint after it. It also clears the update region; a
    // handler that leaves the region standing is sent WM_PAINT again and again.
    HDC BeginPaint(LPPAINTSTRUCT lpPaint) { return ::BeginPaint(m_hWnd, lpPaint); }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr) { ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect); }

    // Timers, menus, scroll bars, misc.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK *lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = nullptr) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    CMenu *GetMenu() const;
    // The former menu is not destroyed when replaced, so its handle is the caller's to keep or
    // destroy. A menu in place is destroyed along with the window.
    BOOL SetMenu(CMenu *pMenu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw); }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos); }
    // The caller fills in cbSize and fMask, since the structure is passed on untouched.
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) { return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw); }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    // The highest position a user can scroll to, which allows for the page size: a range of 0 to
    // 99 with a page of 10 ends at 90.
    int GetScrollLimit(int nBar);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
    void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
    BOOL SetProp(LPCTSTR lpszString, HANDLE hData) { return ::SetPropW(m_hWnd, lpszString, hData); }
    HANDLE GetProp(LPCTSTR lpszString) const { return ::GetPropW(m_hWnd, lpszString); }
    // Takes the entry off the window and returns its handle, but does not free what the handle
    // stands for. Entries must be removed before the window is gone.
    HANDLE RemoveProp(LPCTSTR lpszString) { return ::RemovePropW(m_hWnd, lpszString); }
    BOOL ShowOwnedPopups(BOOL bShow = TRUE);

    // Handlers: the default of each passes the message on (Default()).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    // The last message a window gets, and the point where the object lets go of it and
    // PostNcDestroy follows. An override must call the base class, or neither happens.
    afx_msg void OnNcDestroy();
    // The default goes on to destroy the window; a handler that does not pass the message on keeps
    // it open.
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnMoving(UINT nSide, LPRECT lpRect);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg int OnMouseActivate(CWnd *pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnChildActivate();
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd *pActivateWnd, CWnd *pDeactivateWnd);
    afx_msg void OnSetFocus(CWnd *pOldWnd);
    afx_msg void OnKillFocus(CWnd *pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    // TRUE says that the background has been drawn, so the system does not erase it.
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    // zDelta counts in steps of 120 per notch, positive when rolled away from the user, and pt is
    // in screen coordinates, unlike the other mouse handlers here.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseLeave();
    afx_msg void OnCaptureChanged(CWnd *pWnd);
    afx_msg BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Can arrive before OnCreate, so it must not count on members that OnCreate sets up.
    afx_msg void OnGetMinMaxInfo(MINMAXINFO *lpMMI);
    afx_msg void OnWindowPosChanging(WINDOWPOS *lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS *lpwndpos);
    // pos is in screen coordinates, and is (-1, -1) when the menu was asked for from the keyboard.
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint pos);
    // pScrollBar is null when the window's own scroll bar moved. nPos has a meaning only for the
    // thumb codes, SB_THUMBPOSITION and SB_THUMBTRACK.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    afx_msg void OnInitMenu(CMenu *pMenu);
    afx_msg void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnCopyData(CWnd *pWnd, COPYDATASTRUCT *pCopyDataStruct);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS *lpncsp);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    // The system uses the low four bits of nID itself, so mask them before comparing: 0xF012 &
    // 0xFFF0 gives 0xF010, SC_MOVE.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnCancelMode();
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnSysColorChange();
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnEnterIdle(UINT nWhy, CWnd *pWho);
    // The system does not delete the returned brush, so it has to outlive the call; keep it in a
    // member and do not make a new one each time.
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    // Owner drawing: the defaults hand the message to the control's own object.
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    // The procedure the window had before it was subclassed, where messages go that the object
    // leaves unhandled.
    WNDPROC m_pfnSuper { nullptr };
    // Set by SetOwner; null means that no owner was named.
    HWND m_hWndOwner { nullptr };
    friend LRESULT AFXAPI AfxCallWndProc(CWnd *, HWND, UINT, WPARAM, LPARAM);
    friend class CFrameWnd;

    DECLARE_MESSAGE_MAP()
};

// Menus: a CMenu wraps a menu handle; FromHandle gives temporary objects
// for handles without one.
class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu { nullptr };
    operator HMENU() const { return this == nullptr ? nullptr : m_hMenu; }
    HMENU GetSafeHmenu() const { return this == nullptr ? nullptr : m_hMenu; }
    static CMenu *PASCAL FromHandle(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    // Hands the menu over without destroying it. Call it once a window or another menu has taken
    // the handle, so that this object does not destroy a menu in use.
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }
    BOOL LoadMenuIndirect(const void *lpMenuTemplate);
    // Submenus go with the menu, so handles to them are dead afterwards too.
    BOOL DestroyMenu();

    // nFlags decides what the other two mean: with MF_POPUP the id is a submenu's handle, and with
    // MF_SEPARATOR both are ignored, which the defaults allow for.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) { return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem); }
    // nPosition is a command id unless nFlags has MF_BYPOSITION, when it is an index from 0.
    // ModifyMenu, DeleteMenu and RemoveMenu read theirs the same way.
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) { return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem); }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) { return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem); }
    // Also destroys the submenu an item opens. RemoveMenu takes the item out but leaves the
    // submenu alive, for the caller to reuse or destroy.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    // fByPos comes last here so that it can have a default, and is put back in Win32's order in
    // the call. The caller sets cbSize and fMask in the structure.
    BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) { return ::InsertMenuItemW(m_hMenu, uItem, fByPos, lpMenuItemInfo); }
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) { return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo); }
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) { return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo); }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) { return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags); }
    // Answers the former state. A missing item gives -1, which the cast turns into 0xFFFFFFFF, so
    // compare with that and not with a negative number.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable)); }
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }
    // A failure, -1 in Win32, comes out as 0xFFFFFFFF; rule that out before using the count as a
    // loop bound.
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    // An item that opens a submenu has no command id and answers 0xFFFFFFFF.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const { return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags); }
    int GetMenuString(UINT nIDItem, CString &rString, UINT nFlags) const;
    CMenu *GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    // The 0 is a parameter Win32 reserves. With TPM_RETURNCMD in nFlags the result is the chosen
    // command id, or 0 for none, and not a plain success value.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, LPCRECT lpRect = nullptr) { return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect); }
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd *pWnd, LPTPMPARAMS lptpm) { return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd->GetSafeHwnd(), lptpm); }
    // Equality of handles, as with CWnd: two objects without a menu are equal.
    BOOL operator==(const CMenu &menu) const { return menu.m_hMenu == m_hMenu; }
    BOOL operator!=(const CMenu &menu) const { return menu.m_hMenu != m_hMenu; }
};

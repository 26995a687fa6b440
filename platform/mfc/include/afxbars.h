// Control bars: the tool bar and the status bar, laid out by their frame.
#pragma once
#include "afxframe.h"
#include <commctrl.h>

class CToolBarCtrl;
class CStatusBarCtrl;

// Bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
// The four alignment bits fill 0xF000 and the four border bits fill 0x0F00, so the two ANY values
// serve as masks for them.
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
// Alignment decides orientation: top and bottom give 0xA000, left and right give 0x5000, and the
// two masks share no bit.
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
// Covers the low 16 bits plus CBRS_GRIPPER, so masking with it parts the bar's bits from WS_CHILD
// and WS_VISIBLE, which travel in the same DWORD.
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
// These four pair an edge with the border on the opposite side, the one facing the frame's
// contents. CBRS_TOP, for example, is 0x2000 | 0x0800 = 0x2800.
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Tool bar button styles: the control's style in the low word, its state in the high word.
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
// TBSTATE_CHECKED is 1, so this value is 0x00010000: HIWORD of a TBBS_ value gives the state bits
// and LOWORD the style bits.
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
// TBSTATE_ENABLED is the bit the control sets on a usable button, so this style has the opposite
// sense and a conversion between the two must flip the bit.
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)

// Status pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
// This bit and SBPS_STRETCH lie far above the SBT_ types (SBT_OWNERDRAW is 0x1000), so both kinds
// fit in one pane style without clashing. The control has no such types, so the bits mean
// something to the bar's code alone.
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// Zero marks a gap in an id array, so a real command must not use id 0.
#define ID_SEPARATOR 0

// Abstract base of the bars: a concrete bar has to supply OnUpdateCmdUI, through which its items
// are refreshed against a command target.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    ~CControlBar() override;

    int GetCount() const;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsVisible() const;
    BOOL IsFloating() const { return FALSE; }
    CFrameWnd *GetDockingFrame() const;
    // Calling this without arguments passes 0 for all four sides, which differs from a new bar's
    // borders of 1 at top and bottom.
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);

    // The size the bar wants along the frame's edge.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    virtual void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler) = 0;
    void PostNcDestroy() override;
    BOOL PreTranslateMessage(MSG *pMsg) override;

    BOOL m_bAutoDelete { FALSE };
    int m_cxLeftBorder { 0 }, m_cxRightBorder { 0 }, m_cyTopBorder { 1 }, m_cyBottomBorder { 1 };
    int m_cxDefaultGap { 2 };
    DWORD m_dwStyle { 0 };
    DWORD m_dwDockStyle { 0 };
    CFrameWnd *m_pDockSite { nullptr };

protected:
    CControlBar();
    // Puts the window under the frame's control bars and in its list.
    BOOL AttachToFrame(CWnd *pParentWnd, DWORD dwStyle);
    // This handler and the next take the raw parameters and return the result, which is the
    // signature an ON_MESSAGE entry calls.
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);

    // The macro switches the class to protected access, so a member added after it is protected
    // unless a new access label comes first.
    DECLARE_MESSAGE_MAP()
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;
    // The bar's window as the common control it is (afxcmn.h).
    CToolBarCtrl &GetToolBarCtrl() const;

    // The default id differs from the status bar's 0xE801, so one frame can own both bars and tell
    // them apart by child id.
    virtual BOOL Create(CWnd *pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = 0xE800);
    // Control styles and bar styles need separate arguments because their bits overlap:
    // TBSTYLE_FLAT and CBRS_BORDER_BOTTOM are both 0x0800.
    virtual BOOL CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                          UINT nID = 0xE800);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight);
    // A TOOLBAR resource and its bitmap (the resource layer's FindResource).
    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    // MAKEINTRESOURCEW stores the id in the pointer value and keeps its low 16 bits, so the name
    // overload must not read it as text.
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEW(nIDResource)); }
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEW(nIDResource)); }
    BOOL SetBitmap(HBITMAP hbmImageWell);
    // Buttons for the ids, images in order; ID_SEPARATOR gives a gap.
    BOOL SetButtons(const UINT *lpIDArray, int nIDCount);
    // The bytes of a TOOLBAR resource: version 1, sizes, then the ids.
    BOOL SetButtonsFromResource(const BYTE *pData, size_t nSize);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT &nID, UINT &nStyle, int &iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler) override;

    // The default button is 7 pixels larger than the default image both ways (23 - 16 and 22 -
    // 15), which leaves room for the button's edges.
    CSize m_sizeButton { 23, 22 };
    CSize m_sizeImage { 16, 15 };

protected:
    // The result is a copy, so changing it does not change the button in the control.
    TBBUTTON Button(int nIndex) const;

    DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;
    CStatusBarCtrl &GetStatusBarCtrl() const;

    virtual BOOL Create(CWnd *pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = 0xE801);
    virtual BOOL CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                          UINT nID = 0xE801);
    // One pane per id; an indicator's text is its string resource.
    BOOL SetIndicators(const UINT *lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString &rString) const { rString = GetPaneText(nIndex); }
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    void GetPaneInfo(int nIndex, UINT &nID, UINT &nStyle, int &cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler) override;

protected:
    struct Pane {
        UINT nID;
        UINT nStyle;
        int cxText;
        CString strText;
    };
    // Elements are passed by const reference, so adding a pane does not first copy its CString
    // into an argument.
    CArray<Pane, const Pane &> m_panes;
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

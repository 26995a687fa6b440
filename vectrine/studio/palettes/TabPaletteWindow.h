// CTabPaletteWindow: the strip of tabs of a tab palette and the page of its
// selected tab below it. Tabs lie in rows that fill the strip's width, the
// selected tab's row next to the pages. A tab pressed and held half a second
// is dragged: dropped on another palette's strip it moves there, dropped
// elsewhere it becomes a floating palette of its own. The window tells its
// host (a docked or floating palette) of every change to its tabs with the
// "SIZETODOCKBAR" message, so that the host fits itself, or goes when no tab
// is left.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

class CTabDragOutline;
class CTabPaletteManager;
class CTabWindow;

class CTabPaletteWindow : public CWnd
{
    DECLARE_DYNCREATE(CTabPaletteWindow)
public:
    enum Host { HostDocked = 0, HostInPlace = 1, HostFloating = 2 };
    // A tab's place in the strip (client pixels) and its row.
    struct TabPoints {
        CRect rect;
        int row { 0 };
    };
    static constexpr UINT_PTR kDragTimer = 100;
    static constexpr UINT kDragDelay = 500;

    CTabPaletteWindow();
    ~CTabPaletteWindow() override;

    // The palettes' registered messages.
    static const UINT s_rButtonUpMessage;       // "PALETTERBUTTONUP", to the main window, screen point in lParam
    static const UINT s_sizeToDockBarMessage;   // "SIZETODOCKBAR", to the host after the tabs changed
    static const UINT s_dockBarTooSmallMessage; // "DOCKBARTOOSMALL"
    static const UINT s_paletteClosedMessage;   // "FLOATINGPALETTECLOSED", to the owner frame, the palette in wParam

    BOOL Create(CWnd* pHost, int host, CTabPaletteManager* pManager);
    int GetHost() const { return m_host; }
    CTabPaletteManager* GetManager() const { return m_pManager; }
    // The frame the palette belongs to: the docking frame, or the floating palette's owner.
    CFrameWnd* GetOwnerFrame() const;

    // Puts the page in the strip as its last tab (the page becomes this
    // window's child), selected when asked.
    void AddTab(CTabWindow* pTab, bool select);
    // Takes the page out; it goes to the closed list when closed.
    void RemoveTab(CTabWindow* pTab, bool closed = false);
    // Every tab closed (its floating palette closes): the pages go to the closed list.
    void CloseAllTabs(CWnd* pKeeper);
    void SelectTab(CTabWindow* pTab);
    CTabWindow* GetSelectedTab() const { return m_pSelected; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    CTabWindow* GetTab(int index) const { return m_tabs[size_t(index)]; }
    const std::vector<CTabWindow*>& GetClosedTabs() const { return m_closed; }

    void RecalcTabs();
    const std::vector<TabPoints>& GetTabOutlines() const { return m_outlines; }
    int GetRowCount() const { return m_rows; }
    int GetTabHeight() const { return m_tabHeight; }
    int GetStripHeight() const { return m_stripHeight; }
    // The tab under a client point, -1 for none.
    int TabAt(CPoint point) const;
    // Whether a screen point lies on the strip.
    bool StripContains(CPoint screen) const;
    // The room the selected page and the strip take.
    CSize GetWantedSize() const;

    void SetTearOffAllowed(bool allowed) { m_tearOff = allowed; }
    bool IsTearOffAllowed() const { return m_tearOff; }
    bool IsDragging() const { return m_dragging; }
    int GetPressedTab() const { return m_pressed; }
    // The outline of the dragged tab and its page at the pointer, in screen pixels.
    const POINT* GetDragOutline() const { return m_outline; }
    // The window that shows that outline while a tab is dragged (null otherwise).
    CTabDragOutline* GetDragOutlineWindow() const { return m_pOutlineWnd.get(); }

    // The palette's tooltips: the controls of its pages that register with
    // it (host kinds 2 and 5) are its tools.
    CToolTipCtrl& GetToolTips() { return m_tips; }
    // The palette window a control lies in, or null.
    static CTabPaletteWindow* FromControl(CWnd* pControl);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSysColorChange();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    void TabsChanged();
    void MakeOutline(CPoint screen);
    void Drop(CPoint screen);
    void EndPress();
    CFont& BoldFont();

    std::vector<CTabWindow*> m_tabs;
    std::vector<CTabWindow*> m_closed;
    std::vector<TabPoints> m_outlines;
    CTabWindow* m_pSelected { nullptr };
    CTabPaletteManager* m_pManager { nullptr };
    CFont m_bold;
    CToolTipCtrl m_tips;
    POINT m_outline[8] {};
    std::unique_ptr<CTabDragOutline> m_pOutlineWnd;
    CPoint m_pressPoint;
    int m_pressed { -1 };
    int m_dragged { -1 };
    bool m_dragging { false };
    bool m_timerRunning { false };
    int m_host { HostDocked };
    int m_tabHeight { 17 };
    int m_rows { 1 };
    int m_stripHeight { 17 };
    bool m_tearOff { true };
};

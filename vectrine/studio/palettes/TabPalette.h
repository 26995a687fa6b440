// CTabPalette: a tab palette floating in a small frame of its own, made when
// a tab is dragged out of a palette. Titled "TabPalette<n>"; a double click
// on its caption rolls it up to its strip and back; closing it closes its
// tabs and tells its owner frame ("FLOATINGPALETTECLOSED"). It goes when its
// last tab leaves. Its manager lists it; it takes itself off the list when
// its window goes.
#pragma once

#include "studio/palettes/TabPaletteWindow.h"

#include <afxwin.h>

class CTabPaletteManager;

class CTabPalette : public CMiniFrameWnd
{
    DECLARE_DYNAMIC(CTabPalette)
public:
    CTabPalette(CTabPaletteManager* pManager, CFrameWnd* pOwner);

    // The window, 300 x 300 at the screen's origin until its first page fits
    // it, then placed from the saved state of the manager's next palette.
    BOOL CreatePalette();
    // Place, roll-up and selected tab of the manager's palette `index` as
    // saved under "Tab" of the user's program key ("PositionX<index>" and
    // the like), when the manager remembers positions and every value is
    // there. The roll-up value is taken once: it is removed when read. A
    // palette saved in the right or lower half of a larger screen moves left
    // or up by what the screen lost.
    void RestoreState(int index);
    CTabPaletteWindow& GetTabs() { return m_tabs; }
    CFrameWnd* GetOwnerFrame() const { return m_pOwner; }
    int GetNumber() const { return m_number; }

    bool IsRolledUp() const { return m_rolledUp; }
    void SetRolledUp(bool rolledUp);
    // The frame round the strip and the selected page.
    void FitToPage();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg LRESULT OnNcLButtonDblClk(WPARAM hitTest, LPARAM point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    afx_msg LRESULT OnTabsChanged(WPARAM, LPARAM);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CSize FrameFor(CSize client) const;

    CTabPaletteManager* m_pManager;
    CFrameWnd* m_pOwner;
    CTabPaletteWindow m_tabs;
    int m_number { 0 };
    bool m_rolledUp { false };
    CSize m_unrolledSize { 0, 0 };
    HWND m_hLastPopup { nullptr };
    bool m_closing { false };
    // The saved selected tab, selected once the palette has that many tabs.
    int m_lastCurrentIndex { -1 };
};

// CDockedPalette: the tab palette docked at the right edge of its frame, as
// wide as its page and as high as the frame's client area. It hides while
// it has no tab and shows again when one comes back.
#pragma once

#include "studio/palettes/TabPaletteWindow.h"

#include <afxext.h>

class CTabPaletteManager;

class CDockedPalette : public CControlBar
{
    DECLARE_DYNAMIC(CDockedPalette)
public:
    explicit CDockedPalette(CTabPaletteManager* pManager);

    // Docks itself at the frame's right edge and shows.
    BOOL Create(CFrameWnd* pFrame, UINT id = AFX_IDW_CONTROLBAR_FIRST + 30);
    CTabPaletteWindow& GetTabs() { return m_tabs; }
    bool AsksToBeShown() const { return m_tabs.GetTabCount() > 0; }
    // The frame's client height again, after the frame moved or changed size.
    void FitToFrame();

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg LRESULT OnTabsChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CTabPaletteManager* m_pManager;
    CTabPaletteWindow m_tabs;
};

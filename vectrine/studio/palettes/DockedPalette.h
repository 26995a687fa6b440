// CDockedPalette: the tab palette docked at the right edge of its frame, as
// wide as its page and as high as the frame's client area (160 x 300 before a
// page is in it). It hides while it has no tab and shows again when one comes
// back. CInPlaceDockedPalette is the same docked in the frame of a document
// edited in place in another program, 170 x 400 before a page is in it.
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

    CDockedPalette(CTabPaletteManager* pManager, int host, CSize empty);

private:
    CTabPaletteManager* m_pManager;
    CTabPaletteWindow m_tabs;
    int m_host { CTabPaletteWindow::HostDocked };
    // The bar's size while no page is in it.
    CSize m_empty { 160, 300 };
};

class CInPlaceDockedPalette : public CDockedPalette
{
    DECLARE_DYNAMIC(CInPlaceDockedPalette)
public:
    explicit CInPlaceDockedPalette(CTabPaletteManager* pManager);
    ~CInPlaceDockedPalette() override;
    // How many there are now.
    static int GetInstanceCount() { return s_instances; }

private:
    static int s_instances;
};

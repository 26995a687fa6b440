// The program's main window: the frame of the document windows, with its
// tool bar, status bar and studio panes.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "studio/StudioManager.h"

// Posted to the main frame when a second start has handed its command line
// over (the arguments wait in the application).
#define WM_VN_HANDOVER (WM_APP + 0x120)
// Posted to the main frame to save its picture where the environment asks.
#define WM_VN_SAVEPICTURE (WM_APP + 0x121)

class CMainFrame : public CMDIFrameWnd
{
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CStudioManager& GetStudioManager() { return m_studio; }
    // Shows or hides the control bar of that identifier (the animation bar
    // after an animation opens).
    void ShowToolBar(UINT nBarID, BOOL bShow);

    // Whether the start-up wizard is showing; the session may then end.
    void SetStartupWizardShown(bool shown) { m_bStartupWizardShown = shown; }
    bool GetEndSessionAnswer() const { return m_bEndSessionOk; }

    // The picture file the environment names (VECTRINE_SCREENSHOT), or none:
    // a test's way to see the window of a program it started.
    static CString GetPictureRequest();

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg LRESULT OnHandOver(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSavePicture(WPARAM wParam, LPARAM lParam);

    void SavePlacement();

    CStudioManager m_studio;
    bool m_bStartupWizardShown { false };
    bool m_bEndSessionOk { false };
    bool m_bPictureQueued { false };

    DECLARE_MESSAGE_MAP()
};

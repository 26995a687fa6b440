// The program's main window: the MDI frame of the document windows, with its
// toolbars, the context toolbar of the current tool, the named context menus,
// the status bar and the studio panes. It remembers its placement and its
// toolbars' layout.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <QUI/BitmapManager.h>
#include <QUI/Broadcast.h>
#include "dialogs/VectrineStatusBar.h"
#include <QUI/MDIFrameWnd.h>
#include <QUI/ToolBarManager.h>

#include "model/host/DocumentHost.h"
#include "studio/frame/StudioManager.h"

#include <map>
#include <memory>
#include <vector>

class CBrushPreviewWnd;
class CComboBox;
class ProgressHint;
class CVectrineView;
class CVectrineDoc;

// Posted to the main frame when a second start has handed its command line
// over (the arguments wait in the application).
#define WM_VN_HANDOVER (WM_APP + 0x120)
// Posted to the main frame to save its picture where the environment asks.
#define WM_VN_SAVEPICTURE (WM_APP + 0x121)
// Sent to every window below the frame when screen metrics or system colours
// changed, and to the status bar (with 1) when the colours changed.
#define WM_VN_METRICSCHANGED 34369
#define WM_VN_STATUSCOLOURS QUI_SB_COLOURSCHANGED

class QUISpinEditSlider;

class CMainFrame : public QUIMDIFrameWnd, public QUIBroadcast, public IDocumentHost
{
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CStudioManager& GetStudioManager() { return m_studio; }

    // The documents' host: the current thread's main window when it is a
    // main frame.
    void ShowStudioPanes(bool show) override { m_studio.ShowPanes(show); }
    bool AnyStudioPaneVisible() const override;
    void SaveStudioLayout() override { m_studio.SaveLayout(); }
    CVectrineDoc* GetActiveVectrineDoc() const override;
    IDocumentView* GetActiveDocumentView() const override;
    std::unique_ptr<QCProgress> MakeProgress(UINT captionId, int start, int end, int step) override;
    void SendCommand(UINT commandId) override;
    LRESULT Notify(UINT controlId, UINT code, NMHDR* pRecord) override;
    bool IsAuthoringMode() const override;

    QUIToolBarManager& GetToolBarManager() { return m_toolBarManager; }
    QUIBitmapManager& GetBitmapManager() { return m_bitmapManager; }
    // The drawing view of the active window, null when there is none.
    CVectrineView* GetActiveDrawingView() const;
    QUIToolBar* GetContextToolBar() const;
    // The toolbar manager's bar holding a flyout button of the command; null
    // when the command is no flyout button.
    QUIToolBar* GetFlyoutButton(UINT commandId) const;
    // Shows or hides a toolbar; a floating one partly off the screen comes
    // back onto it first.
    void ShowToolBar(UINT nBarID, BOOL bShow);

    // The context toolbar shows the ids (0 a separator); ids the button
    // definitions give a control (combo boxes, sliders, the brush preview)
    // get it, made once and kept. Nothing changes for the list shown
    // already: answers whether it was rebuilt.
    bool SetContextToolBarIds(const std::vector<UINT>& ids);
    const std::vector<UINT>& GetContextToolBarIds() const { return m_contextIds; }
    CComboBox* GetContextCombo(UINT commandId) const;
    // The spin-edit slider a context toolbar id stands for (smoothness,
    // opacity, blur and the like, as the button definitions say), made the
    // first time a tool shows it and kept; null for other ids or before then. Its changes reach the tools
    // as WM_COMMAND notifications 0x201 (slider), 0x202 (spin) and 0x203
    // (typed value) of its id.
    QUISpinEditSlider* GetContextSlider(UINT commandId) const;
    static bool IsContextSliderId(UINT commandId);

    // The menu bar of the active document: a fresh main menu with the layer
    // or frame items of its kind, the authoring items only in authoring
    // mode, and its Window menu; it replaces (and frees) the menu the
    // document's windows shared before. Nothing without an active document.
    void UpdateDocumentMenu();
    // Takes the authoring commands off a main menu (all of them unless in
    // authoring mode, which keeps all but the wizard saving ones).
    static void PruneWizardItems(HMENU hMenu, bool authoring);

    // Opens the address of the application's web site at the index (the
    // Help menu's web-site commands); refused addresses and failures show
    // the message. False when nothing was opened.
    bool OpenWebSite(int index);
    // A web site's menu item shows the site's hint (its address when it has none).
    void GetMessageString(UINT nID, CString& rMessage) const override;

    // Print preview: its own status bar replaces the main one and the studio
    // panes are hidden until it ends.
    void EnterPrintPreview();
    void LeavePrintPreview();
    bool IsInPrintPreview() const { return m_pPreviewStatusBar != nullptr; }
    // The bar in use: the preview's while print preview shows.
    QUICustomStatusBar* GetStatusBar()
    {
        return m_pPreviewStatusBar ? static_cast<QUICustomStatusBar*>(m_pPreviewStatusBar.get()) : &m_wndStatusBar;
    }

    // The progress of a long operation in the status bar in use (see
    // VNProgress): its text, range and position; a new position; a new range
    // and position; the end. Nothing happens without a status bar.
    void StartProgress(const ProgressHint* hint);
    void SetProgress(const ProgressHint* hint);
    void SetProgressRange(const ProgressHint* hint);
    void EndProgress();
    CVectrineStatusBar& GetMainStatusBar() { return m_wndStatusBar; }

    // The window placement kept in "MainWindow" (44 bytes). False when the
    // value is missing or damaged.
    static bool ReadPlacement(WINDOWPLACEMENT& placement);
    // The stored "MainWindow" bytes as a placement: exactly 44 bytes whose
    // length field says 44; false for anything else.
    static bool ParsePlacement(const std::vector<BYTE>& data, WINDOWPLACEMENT& placement);
    static void WritePlacement(const WINDOWPLACEMENT& placement);
    // The placement to start with: the stored one (moved onto the screen
    // when it lies off it), else maximised on the work area.
    static WINDOWPLACEMENT GetStartPlacement();
    // How the application shows the frame first.
    int GetInitialShowCommand(int appShowCommand) const;
    bool IsMaximiseOnStart() const { return m_bMaximise; }

    // The position of a QuickShape kind in the flyout, -1 when absent.
    static int QuickShapeFlyoutIndex(int kind);
    // Adds the kinds' names in flyout order.
    static void FillQuickShapeCombo(CComboBox& combo);

    // Whether the start-up wizard is showing; the session may then end.
    void SetStartupWizardShown(bool shown) { m_bStartupWizardShown = shown; }
    bool GetEndSessionAnswer() const { return m_bEndSessionOk; }

    // The picture file the environment names (VECTRINE_SCREENSHOT), or none:
    // a test's way to see the window of a program it started.
    static CString GetPictureRequest();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CVectrineStatusBar m_wndStatusBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnHandOver(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnFontChange(WPARAM wParam, LPARAM lParam);
    // Pen-tablet notifications: the tablet reads the packet and the active
    // view's tool hears of it; proximity only notes whether the pen is near.
    afx_msg LRESULT OnTabletPacket(WPARAM serial, LPARAM context);
    afx_msg LRESULT OnTabletProximity(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSavePicture(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAdjustImageFinished(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnWebSite(UINT nID);
    afx_msg void OnUpdateWebSite(CCmdUI* pCmdUI);
    afx_msg void OnUpdateWebSites(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBarCheck(CCmdUI* pCmdUI);
    afx_msg void OnViewActivated();
    afx_msg void OnStudioTabs();
    afx_msg void OnUpdateStudioTabs(CCmdUI* pCmdUI);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    BOOL CreateToolBars();
    void RegisterNamedMenus();
    void SavePlacement();

    QUIToolBarManager m_toolBarManager;
    QUIBitmapManager m_bitmapManager;
    CStudioManager m_studio;
    HMENU m_hNamedMenus { nullptr };
    std::vector<UINT> m_contextIds;
    std::unique_ptr<PrintPreviewStatusBar> m_pPreviewStatusBar;
    BOOL m_bCreated { FALSE };
    BOOL m_bMaximise { TRUE };
    bool m_bStartupWizardShown { false };
    bool m_bEndSessionOk { false };
    bool m_bPictureQueued { false };

    DECLARE_MESSAGE_MAP()
};

/*
 * Builds the main window with its bars and studio layout, and handles closing, the end of a
 * Windows session, command lines handed over by a second start, and pictures of the window.
 * Handovers and pictures arrive as posted messages, so they run from the message loop and not
 * inside the call that asked for them. The answer to the session query is stored and read again
 * when the session ends.
 */
#include "view/MainFrame.h"

#include "core/VectrineApp.h"

#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>

#include <cstdio>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SHOWWINDOW()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_MESSAGE(WM_VN_HANDOVER, &CMainFrame::OnHandOver)
    ON_MESSAGE(WM_VN_SAVEPICTURE, &CMainFrame::OnSavePicture)
END_MESSAGE_MAP()

namespace {

// The separator comes first because MFC shows its message text in that pane.
const UINT kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)
        || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    // The frame has to allow docking before DockControlBar can place the tool bar.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_studio.LoadLayout();
    return 0;
}

void CMainFrame::ShowToolBar(UINT nBarID, BOOL bShow)
{
    // An identifier with no bar is ignored. The last argument FALSE applies the change at once.
    if (CControlBar* pBar = GetControlBar(nBarID))
        ShowControlBar(pBar, bShow, FALSE);
}

void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    // This is the restored position even while the window is maximised, so a maximised window may
    // be stored as "3,100,80,1300,900", where 3 is the show state.
    const CRect& r = placement.rcNormalPosition;
    CString text;
    text.Format(L"%u,%ld,%ld,%ld,%ld", placement.showCmd, static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(L"Settings", L"MainWindow", text);
}

void CMainFrame::OnClose()
{
    // The placement is read before the base handler, which may destroy the window. It is therefore
    // saved even if the user then cancels the close.
    SavePlacement();
    CMDIFrameWnd::OnClose();
}

BOOL CMainFrame::OnQueryEndSession()
{
    // While the wizard shows, the base class isn't asked at all and the answer is yes.
    m_bEndSessionOk = m_bStartupWizardShown || CMDIFrameWnd::OnQueryEndSession();
    if (!m_bEndSessionOk) {
        CString message;
        message.LoadString(IDS_SESSION_DIALOG_OPEN);
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    }
    return m_bEndSessionOk;
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    if (!bEnding || !m_bEndSessionOk)
        return;
    CMDIFrameWnd::OnEndSession(bEnding);
}

// The environment is read at each call, and an empty variable counts as no request.
CString CMainFrame::GetPictureRequest()
{
    const char* path = std::getenv("VECTRINE_SCREENSHOT");
    return path && *path ? CString(path) : CString();
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CMDIFrameWnd::OnShowWindow(bShow, nStatus);
    // The picture is taken once start-up has finished and the first
    // document window is there: the message waits for the loop.
    if (bShow && !m_bPictureQueued && !GetPictureRequest().IsEmpty()) {
        // Later showings post nothing more, but OnHandOver posts its own request whatever this
        // flag says.
        m_bPictureQueued = true;
        PostMessage(WM_VN_SAVEPICTURE);
    }
}

LRESULT CMainFrame::OnSavePicture(WPARAM, LPARAM)
{
    const CString path = GetPictureRequest();
    if (path.IsEmpty())
        return 0;
    // Written beside and renamed, so a watcher never reads half a picture.
    const CString partial = path + L".part.png";
    // Layout and pending painting are finished at once, so that the picture shows the window's
    // current state.
    RecalcLayout();
    UpdateWindow();
    // The rename happens only after a successful save, so a failed one leaves an earlier picture
    // in place.
    if (::VnSaveWindowImage(m_hWnd, partial))
        ::MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
    return 1;
}

LRESULT CMainFrame::OnHandOver(WPARAM, LPARAM)
{
    // The waiting command lines are handled before the window is restored and brought forward, and
    // a requested picture is posted last so that it can show their result.
    if (CVectrineApp* pApp = GetVectrineApp())
        pApp->ProcessHandOvers();
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    if (!GetPictureRequest().IsEmpty())
        PostMessage(WM_VN_SAVEPICTURE);
    return 0;
}

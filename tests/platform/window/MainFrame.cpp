/*
 * Implements the MDI main frame and the child frame. On creation the main frame builds its tool
 * bar and status bar and docks the tool bar; afterwards it answers a ping, a query that may come
 * from another thread, and the close message. Both frames log the routing command and return
 * FALSE, so it travels on.
 */
#include "TestDraw.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

const UINT g_testDrawPing = ::RegisterWindowMessageW(L"TestDraw.Ping");

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_REGISTERED_MESSAGE(g_testDrawPing, &CMainFrame::OnPing)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND_EX(ID_DRAW_ROUTE, &CMainFrame::OnRoute)
    ON_MESSAGE(WM_TESTDRAW_ASK, &CMainFrame::OnAsk)
END_MESSAGE_MAP()

namespace {

const UINT kToolButtons[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT, ID_VIEW_GRID, ID_DRAW_FILL };
// Runs parallel to kToolButtons; the empty text holds the separator's place, so index 4 is Cut in
// both.
const wchar_t *const kToolTexts[] = { L"New", L"Open", L"Save", L"", L"Cut", L"Grid", L"Fill" };
const UINT kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };

} // namespace

CMainFrame::CMainFrame() = default;

void CMainFrame::OnClose()
{
    // With the flag set, the base handler is skipped, so the window survives.
    if (!m_bHoldClose) {
        CMDIFrameWnd::OnClose();
        return;
    }
    ++m_nCloses;
    ::PostQuitMessage(12);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes the creation of the whole frame fail.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY)
        || !m_wndToolBar.SetButtons(kToolButtons, static_cast<int>(std::size(kToolButtons))))
        return -1;
    // Until the tool bar's bitmap comes from the resources, its buttons show words.
    for (int i = 0; i < static_cast<int>(std::size(kToolButtons)); ++i)
        if (kToolButtons[i] != ID_SEPARATOR)
            m_wndToolBar.SetButtonText(i, kToolTexts[i]);
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // Both the bar and the frame must allow docking before the bar is docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

BOOL CMainFrame::OnRoute(UINT)
{
    TestDrawLog().push_back(L"mainframe");
    return FALSE;
}

LRESULT CMainFrame::OnPing(WPARAM, LPARAM) { return 99; }

LRESULT CMainFrame::OnAsk(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means the sender wants no thread id.
    if (lParam)
        *reinterpret_cast<DWORD *>(lParam) = ::GetCurrentThreadId();
    return static_cast<LRESULT>(wParam * 2 + 1);
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_COMMAND_EX(ID_DRAW_ROUTE, &CChildFrame::OnRoute)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

BOOL CChildFrame::OnRoute(UINT)
{
    TestDrawLog().push_back(L"childframe");
    return FALSE;
}

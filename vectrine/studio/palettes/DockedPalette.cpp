/*
 * Keeps a tab window in a control bar at the right of a frame and sizes the bar to fit it. Create
 * makes the bar's window, OnCreate puts the tabs inside, and CalcFixedLayout and OnSize use the
 * same edge width to leave room around them. When the tabs report a change, OnTabsChanged shows or
 * hides the bar through its dock site.
 */
#include "studio/palettes/DockedPalette.h"

#include "studio/palettes/TabPaletteManager.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDockedPalette, CControlBar)
IMPLEMENT_DYNAMIC(CInPlaceDockedPalette, CDockedPalette)

int CInPlaceDockedPalette::s_instances = 0;

BEGIN_MESSAGE_MAP(CDockedPalette, CControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_REGISTERED_MESSAGE(CTabPaletteWindow::s_sizeToDockBarMessage, &CDockedPalette::OnTabsChanged)
END_MESSAGE_MAP()

CDockedPalette::CDockedPalette(CTabPaletteManager* pManager) : m_pManager(pManager) {}

CDockedPalette::CDockedPalette(CTabPaletteManager* pManager, int host, CSize empty)
    : m_pManager(pManager), m_host(host), m_empty(empty)
{
}

CInPlaceDockedPalette::CInPlaceDockedPalette(CTabPaletteManager* pManager)
    : CDockedPalette(pManager, CTabPaletteWindow::HostInPlace, CSize(170, 400))
{
    ++s_instances;
}

CInPlaceDockedPalette::~CInPlaceDockedPalette() { --s_instances; }

BOOL CDockedPalette::Create(CFrameWnd* pFrame, UINT id)
{
    AttachToFrame(pFrame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT);
    if (!CWnd::Create(AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                      L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(CPoint(0, 0), m_empty), pFrame, id))
        return FALSE;
    EnableDocking(CBRS_ALIGN_RIGHT);
    // Must come before DockControlBar, which looks for the dock bars that this call creates.
    pFrame->EnableDocking(CBRS_ALIGN_ANY);
    pFrame->DockControlBar(this, AFX_IDW_DOCKBAR_RIGHT);
    pFrame->ShowControlBar(this, TRUE, FALSE);
    return TRUE;
}

int CDockedPalette::OnCreate(LPCREATESTRUCT pCreate)
{
    if (CControlBar::OnCreate(pCreate) == -1)
        return -1;
    // An answer of -1 makes the window creation fail, and Create with it.
    return m_tabs.Create(this, m_host, m_pManager) ? 0 : -1;
}

CSize CDockedPalette::CalcFixedLayout(BOOL, BOOL)
{
    const int edges = 2 * ::GetSystemMetrics(SM_CXEDGE);
    int height = m_empty.cy;
    if (m_pDockSite && m_pDockSite->GetSafeHwnd()) {
        CRect client;
        m_pDockSite->GetClientRect(&client);
        height = client.Height();
    }
    // The edges come off the empty width because the return adds them again: with an edge of 2,
    // 160 becomes 156, then 160.
    const int width = m_tabs.GetSelectedTab() ? m_tabs.GetWantedSize().cx : m_empty.cx - edges;
    return CSize(width + edges, height);
}

void CDockedPalette::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the tabs have a window.
    if (m_tabs.GetSafeHwnd()) {
        const int edge = ::GetSystemMetrics(SM_CXEDGE);
        m_tabs.MoveWindow(edge, 0, std::max(0, cx - 2 * edge), cy);
    }
}

LRESULT CDockedPalette::OnTabsChanged(WPARAM, LPARAM)
{
    const bool show = AsksToBeShown();
    // While the manager hides the palettes, a tab change must not bring the bar back.
    if (m_pManager && m_pManager->ArePalettesHidden())
        return 0;
    if (m_pDockSite && m_pDockSite->GetSafeHwnd())
        m_pDockSite->ShowControlBar(this, show, FALSE);
    return 0;
}

void CDockedPalette::FitToFrame()
{
    if (m_pDockSite && m_pDockSite->GetSafeHwnd())
        m_pDockSite->RecalcLayout();
}

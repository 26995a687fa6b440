#include "studio/palettes/TabPalette.h"

#include "studio/palettes/TabPaletteManager.h"
#include "studio/palettes/TabWindow.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTabPalette, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CTabPalette, CMiniFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_NCLBUTTONDBLCLK, &CTabPalette::OnNcLButtonDblClk)
    ON_WM_NCHITTEST()
    ON_WM_GETMINMAXINFO()
    ON_WM_ACTIVATEAPP()
    ON_REGISTERED_MESSAGE(CTabPaletteWindow::s_sizeToDockBarMessage, &CTabPalette::OnTabsChanged)
END_MESSAGE_MAP()

CTabPalette::CTabPalette(CTabPaletteManager* pManager, CFrameWnd* pOwner) : m_pManager(pManager), m_pOwner(pOwner) {}

BOOL CTabPalette::CreatePalette()
{
    m_number = CTabPaletteManager::NextPaletteNumber();
    CString title;
    title.Format(L"TabPalette%d", m_number);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | MFS_SYNCACTIVE;
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, title, style, CRect(0, 0, 300, 300), m_pOwner);
}

int CTabPalette::OnCreate(LPCREATESTRUCT pCreate)
{
    if (CMiniFrameWnd::OnCreate(pCreate) == -1)
        return -1;
    return m_tabs.Create(this, CTabPaletteWindow::HostFloating, m_pManager) ? 0 : -1;
}

void CTabPalette::OnSize(UINT type, int cx, int cy)
{
    CMiniFrameWnd::OnSize(type, cx, cy);
    if (m_tabs.GetSafeHwnd())
        m_tabs.MoveWindow(0, 0, cx, cy);
}

CSize CTabPalette::FrameFor(CSize client) const
{
    CRect window, inside;
    GetWindowRect(&window);
    GetClientRect(&inside);
    return CSize(client.cx + window.Width() - inside.Width(), client.cy + window.Height() - inside.Height());
}

void CTabPalette::FitToPage()
{
    if (!GetSafeHwnd() || m_tabs.GetTabCount() == 0)
        return;
    m_tabs.RecalcTabs();
    CSize wanted = m_tabs.GetWantedSize();
    if (m_rolledUp)
        wanted.cy = 2 + m_tabs.GetStripHeight() + 2;
    const CSize size = FrameFor(wanted);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTabPalette::SetRolledUp(bool rolledUp)
{
    if (rolledUp == m_rolledUp || !GetSafeHwnd())
        return;
    CRect window;
    GetWindowRect(&window);
    if (rolledUp)
        m_unrolledSize = window.Size();
    m_rolledUp = rolledUp;
    if (CTabWindow* pPage = m_tabs.GetSelectedTab())
        pPage->ShowWindow(rolledUp ? SW_HIDE : SW_SHOWNOACTIVATE);
    if (rolledUp) {
        FitToPage();
    } else if (m_unrolledSize.cx > 0) {
        SetWindowPos(nullptr, 0, 0, m_unrolledSize.cx, m_unrolledSize.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CTabPalette::OnTabsChanged(WPARAM, LPARAM)
{
    // A palette without tabs goes, after the message that emptied it.
    if (m_tabs.GetTabCount() == 0) {
        if (!m_closing) {
            m_closing = true;
            PostMessage(WM_CLOSE);
        }
        return 0;
    }
    if (m_rolledUp)
        if (CTabWindow* pPage = m_tabs.GetSelectedTab())
            pPage->ShowWindow(SW_HIDE);
    FitToPage();
    return 0;
}

void CTabPalette::OnClose()
{
    m_closing = true;
    if (m_tabs.GetTabCount() > 0) {
        m_tabs.CloseAllTabs(m_pOwner);
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->SendMessage(CTabPaletteWindow::s_paletteClosedMessage, reinterpret_cast<WPARAM>(this));
    }
    DestroyWindow();
}

LRESULT CTabPalette::OnNcLButtonDblClk(WPARAM hitTest, LPARAM point)
{
    if (hitTest == HTCAPTION) {
        SetRolledUp(!m_rolledUp);
        return 0;
    }
    return Default();
}

LRESULT CTabPalette::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CMiniFrameWnd::OnNcHitTest(point);
    // A page that cannot be resized, or a rolled-up palette, refuses the sizing borders.
    const CTabWindow* pPage = m_tabs.GetSelectedTab();
    const bool fixed = m_rolledUp || (pPage && !pPage->IsResizable());
    if (fixed && hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        return HTBORDER;
    return hit;
}

void CTabPalette::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    CMiniFrameWnd::OnGetMinMaxInfo(pInfo);
    const CTabWindow* pPage = m_tabs.GetSelectedTab();
    if (!pPage || !GetSafeHwnd() || m_rolledUp)
        return;
    const CSize size = FrameFor(m_tabs.GetWantedSize());
    pInfo->ptMinTrackSize = CPoint(size.cx, size.cy);
    if (!pPage->IsResizable())
        pInfo->ptMaxTrackSize = CPoint(size.cx, size.cy);
}

void CTabPalette::OnActivateApp(BOOL active, DWORD threadId)
{
    CMiniFrameWnd::OnActivateApp(active, threadId);
    if (!CTabPaletteManager::FollowsActivation() || (m_pManager && m_pManager->ArePalettesHidden()))
        return;
    if (!active) {
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_hLastPopup = ::GetLastActivePopup(m_pOwner->GetSafeHwnd());
        ShowWindow(SW_HIDE);
    } else if (m_tabs.GetTabCount() > 0) {
        ShowWindow(SW_SHOWNOACTIVATE);
        if (m_hLastPopup && ::IsWindow(m_hLastPopup))
            ::SetActiveWindow(m_hLastPopup);
        m_hLastPopup = nullptr;
    }
}

void CTabPalette::PostNcDestroy()
{
    if (m_pManager)
        m_pManager->RemoveFloatingPalette(this);
    CMiniFrameWnd::PostNcDestroy();
}

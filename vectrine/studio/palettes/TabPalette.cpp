/*
 * Frames one tab strip in a small floating window and keeps the window's size in step with the
 * selected page. The strip reports each change of its tabs by a message to OnTabsChanged, which
 * applies a saved selection, keeps a rolled-up page hidden and calls FitToPage; the resulting
 * OnSize stretches the strip over the client area. An emptied palette posts itself WM_CLOSE, and
 * OnClose leads through DestroyWindow to PostNcDestroy, where the manager forgets the palette and
 * the object is deleted. The object must therefore live on the heap.
 */
#include "studio/palettes/TabPalette.h"

#include "model/settings/RegistryKey.h"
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
    if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, title, style, CRect(0, 0, 300, 300), m_pOwner))
        return FALSE;
    // The manager lists the palette after this returns, so the present count is the index it is
    // about to get: with two palettes listed it reads the values numbered 2.
    if (m_pManager)
        RestoreState(int(m_pManager->GetFloatingCount()));
    return TRUE;
}

void CTabPalette::RestoreState(int index)
{
    const RegistryKey* pKey = GetRegistryKey(REGKEY_USER_PRODUCT);
    if (!m_pManager || !m_pManager->RemembersPositions() || !pKey || !GetSafeHwnd())
        return;
    // Format "%sX%d" with base "Position" and index 1 gives "PositionX1".
    auto name = [index](LPCWSTR format, LPCWSTR base) {
        CString text;
        text.Format(format, base, index);
        return text;
    };
    const CString rollupName = name(L"%s%d", L"Rollup");
    // All seven values are read before anything is changed, so an incomplete set leaves the
    // palette as it was created.
    DWORD windows = 0, x = 0, y = 0, rollup = 0, width = 0, height = 0, last = 0;
    if (!GetDwordWithFallback(pKey, L"Tab", name(L"%s%d", L"NumberOfWindows"), windows)
        || !GetDwordWithFallback(pKey, L"Tab", name(L"%sX%d", L"Position"), x)
        || !GetDwordWithFallback(pKey, L"Tab", name(L"%sY%d", L"Position"), y)
        || !GetDwordWithFallback(pKey, L"Tab", rollupName, rollup)
        || !GetDwordWithFallback(pKey, L"Tab", name(L"%sWidth%d", L"RollupWindowSize"), width)
        || !GetDwordWithFallback(pKey, L"Tab", name(L"%sHeight%d", L"RollupWindowSize"), height)
        || !GetDwordWithFallback(pKey, L"Tab", name(L"%s%d", L"LastCurrentIndex"), last))
        return;
    if (HKEY key = pKey->OpenForWrite(L"Tab")) {
        ::RegDeleteValueW(key, rollupName);
        ::RegCloseKey(key);
    }
    // Saved as 32-bit values: a place left of or above the screen comes back negative.
    CPoint place { static_cast<LONG>(x), static_cast<LONG>(y) };
    // With an old width of 1920 and a screen of 1280, a palette at x 1500 lies past 960 and moves
    // to 860, while one at 600 stays. A missing old size is 0, which is never larger than the
    // screen, so nothing moves.
    const CSize old = m_pManager->GetOldScreenSize();
    const CSize screen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (old.cx > screen.cx && place.x > old.cx / 2)
        place.x = std::max<LONG>(0, place.x - (old.cx - screen.cx));
    if (old.cy > screen.cy && place.y > old.cy / 2)
        place.y = std::max<LONG>(0, place.y - (old.cy - screen.cy));
    SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // There are no tabs to select yet when CreatePalette calls this, so the index waits for
    // OnTabsChanged.
    m_lastCurrentIndex = int(last);
    // The present size becomes the one to unroll to before the saved rolled-up size replaces it. A
    // zero or negative saved size is ignored.
    if (rollup != 0) {
        CRect window;
        GetWindowRect(&window);
        m_unrolledSize = window.Size();
        m_rolledUp = true;
        if (LONG(width) > 0 && LONG(height) > 0)
            SetWindowPos(nullptr, 0, 0, LONG(width), LONG(height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returning -1 makes CreateEx fail, so a palette whose strip could not be made is never shown.
int CTabPalette::OnCreate(LPCREATESTRUCT pCreate)
{
    if (CMiniFrameWnd::OnCreate(pCreate) == -1)
        return -1;
    return m_tabs.Create(this, CTabPaletteWindow::HostFloating, m_pManager) ? 0 : -1;
}

// A size message can arrive while the frame is being created, before the strip has a window.
void CTabPalette::OnSize(UINT type, int cx, int cy)
{
    CMiniFrameWnd::OnSize(type, cx, cy);
    if (m_tabs.GetSafeHwnd())
        m_tabs.MoveWindow(0, 0, cx, cy);
}

// The border and caption are measured on the live window: a 316 x 339 window with a 300 x 300
// client adds 16 and 39 to the size asked for.
CSize CTabPalette::FrameFor(CSize client) const
{
    CRect window, inside;
    GetWindowRect(&window);
    GetClientRect(&inside);
    return CSize(client.cx + window.Width() - inside.Width(), client.cy + window.Height() - inside.Height());
}

// The tabs are laid out first because the number of rows decides the strip's height. Rolled up, a
// strip of 17 pixels gives a client height of 21.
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
    // The full size has to be read before FitToPage shrinks the window, and m_rolledUp set before
    // FitToPage looks at it.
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
        // Closing is posted because the strip is still inside the call that sent this message.
        // m_closing keeps further messages from posting a second close.
        if (!m_closing) {
            m_closing = true;
            PostMessage(WM_CLOSE);
        }
        return 0;
    }
    // The index is cleared before SelectTab, which sends this message again from within. A saved
    // index of 2 waits here until the third tab arrives.
    if (m_lastCurrentIndex >= 0 && m_lastCurrentIndex < m_tabs.GetTabCount()) {
        const int last = m_lastCurrentIndex;
        m_lastCurrentIndex = -1;
        m_tabs.SelectTab(m_tabs.GetTab(last));
    }
    // The strip has just shown the selected page, so a rolled-up palette has to hide it again.
    if (m_rolledUp)
        if (CTabWindow* pPage = m_tabs.GetSelectedTab())
            pPage->ShowWindow(SW_HIDE);
    FitToPage();
    return 0;
}

void CTabPalette::OnClose()
{
    // Set first, since removing the last tab below calls OnTabsChanged with no tabs left, which
    // would otherwise post another WM_CLOSE.
    m_closing = true;
    if (m_tabs.GetTabCount() > 0) {
        // The pages move to the owner frame before DestroyWindow, which would destroy them as
        // child windows. The message is sent, not posted, so its pointer is still valid when the
        // owner reads it. A palette emptied by dragging closes without it.
        m_tabs.CloseAllTabs(m_pOwner);
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->SendMessage(CTabPaletteWindow::s_paletteClosedMessage, reinterpret_cast<WPARAM>(this));
    }
    DestroyWindow();
}

LRESULT CTabPalette::OnNcLButtonDblClk(WPARAM hitTest, LPARAM point)
{
    // Returning here keeps the default handling of a caption double click from running too.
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
    // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
    // corners.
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
    // The page's wanted size is the smallest the frame may get. For a page of fixed size it is
    // also the largest, which leaves one possible size.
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
    // The owner's last active popup, perhaps an open dialog, is remembered on leaving and
    // activated again on return. Palettes hidden by HideAll are left alone both ways.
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
    // The base call deletes this object, so the manager has to drop its pointer first.
    if (m_pManager)
        m_pManager->RemoveFloatingPalette(this);
    CMiniFrameWnd::PostNcDestroy();
}

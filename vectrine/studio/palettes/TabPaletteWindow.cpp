/*
 * Lays out, paints and runs a strip of tabs above the page windows they stand for, and lets a tab
 * be dragged to another strip or into a palette of its own. Changes to the tab list or selection
 * end in TabsChanged, which recomputes the outlines, shows the selected page alone and tells the
 * host to resize. m_outlines runs parallel to m_tabs, so one index serves painting, hit testing
 * and dragging. A press goes from OnLButtonDown through the timer, which turns a held press into a
 * drag, to OnLButtonUp, which selects or drops.
 */
#include "studio/palettes/TabPaletteWindow.h"
#include "model/stdobj/StartupGlobals.h"

#include "studio/palettes/TabDragOutline.h"
#include "studio/palettes/TabPalette.h"
#include "studio/palettes/TabPaletteManager.h"
#include "studio/palettes/TabWindow.h"
#include "studio/palettes/TPMemDC.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTabPaletteWindow, CWnd)

BEGIN_MESSAGE_MAP(CTabPaletteWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONUP()
    ON_WM_TIMER()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

const UINT CTabPaletteWindow::s_rButtonUpMessage = StartupGlobals::GetWindowMessages().paletteRButtonUp;
// TabsChanged sends this to the host. ON_REGISTERED_MESSAGE stores the variable's address, so
// CTabPalette's map reads the number when a message arrives.
const UINT CTabPaletteWindow::s_sizeToDockBarMessage = StartupGlobals::GetWindowMessages().sizeToDockBar;
const UINT CTabPaletteWindow::s_dockBarTooSmallMessage = StartupGlobals::GetWindowMessages().dockBarTooSmall;
const UINT CTabPaletteWindow::s_paletteClosedMessage = StartupGlobals::GetWindowMessages().floatingPaletteClosed;

CTabPaletteWindow::CTabPaletteWindow() = default;
CTabPaletteWindow::~CTabPaletteWindow() = default;

BOOL CTabPaletteWindow::Create(CWnd* pHost, int host, CTabPaletteManager* pManager)
{
    m_host = host;
    m_pManager = pManager;
    CRect client;
    pHost->GetClientRect(&client);
    const CString wndClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(wndClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, pHost, AFX_IDW_PANE_FIRST);
}

CFrameWnd* CTabPaletteWindow::GetOwnerFrame() const
{
    // For a floating strip GetParentFrame would give the small palette frame, which may close once
    // its tab is dragged out; the owner behind it is the one that stays.
    if (auto* pFloating = dynamic_cast<CTabPalette*>(GetParent()))
        return pFloating->GetOwnerFrame();
    return GetParentFrame();
}

int CTabPaletteWindow::OnCreate(LPCREATESTRUCT pCreate)
{
    if (CWnd::OnCreate(pCreate) == -1)
        return -1;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&BoldFont());
    TEXTMETRIC metrics {};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(pOld);
    // A bold font 13 pixels high gives tabs of 17, and the strip starts as a single row.
    m_tabHeight = metrics.tmHeight + 4;
    m_stripHeight = m_tabHeight;
    m_tips.Create(this, TTS_ALWAYSTIP);
    return 0;
}

CTabPaletteWindow* CTabPaletteWindow::FromControl(CWnd* pControl)
{
    // The search starts at the parent, so a palette window passed in does not find itself.
    for (CWnd* pWnd = pControl ? pControl->GetParent() : nullptr; pWnd; pWnd = pWnd->GetParent())
        if (auto* pPalette = DYNAMIC_DOWNCAST(CTabPaletteWindow, pWnd))
            return pPalette;
    return nullptr;
}

void CTabPaletteWindow::OnDestroy()
{
    // The window can go in the middle of a press, so both the timer and the outline popup are
    // cleared here.
    if (m_timerRunning)
        KillTimer(kDragTimer);
    m_timerRunning = false;
    m_pOutlineWnd.reset();
    CWnd::OnDestroy();
}

CFont& CTabPaletteWindow::BoldFont()
{
    // Made on first use and then kept. RecalcTabs measures with this font and OnPaint draws with
    // it, so titles fit the widths computed for them.
    if (!m_bold.GetSafeHandle()) {
        LOGFONT logFont {};
        CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&logFont);
        logFont.lfWeight = FW_BOLD;
        m_bold.CreateFontIndirect(&logFont);
    }
    return m_bold;
}

void CTabPaletteWindow::AddTab(CTabWindow* pTab, bool select)
{
    // Null and a tab already here are ignored, because a second entry would draw the same page
    // twice.
    if (!pTab || std::find(m_tabs.begin(), m_tabs.end(), pTab) != m_tabs.end())
        return;
    // A page closed earlier may come back, so it leaves the closed list first. It stays hidden
    // until TabsChanged has placed it, and the first tab is selected whatever the caller asked.
    m_closed.erase(std::remove(m_closed.begin(), m_closed.end(), pTab), m_closed.end());
    pTab->SetClosed(false);
    pTab->SetParent(this);
    pTab->ShowWindow(SW_HIDE);
    m_tabs.push_back(pTab);
    if (select || !m_pSelected)
        m_pSelected = pTab;
    TabsChanged();
}

void CTabPaletteWindow::RemoveTab(CTabWindow* pTab, bool closed)
{
    auto at = std::find(m_tabs.begin(), m_tabs.end(), pTab);
    if (at == m_tabs.end())
        return;
    const size_t index = size_t(at - m_tabs.begin());
    m_tabs.erase(at);
    if (pTab->GetSafeHwnd())
        pTab->ShowWindow(SW_HIDE);
    if (closed) {
        pTab->SetClosed(true);
        m_closed.push_back(pTab);
    }
    // The tab that moves into the gap is selected, or the new last one: of A, B, C, removing B
    // selects C, and removing C selects B.
    if (m_pSelected == pTab)
        m_pSelected = m_tabs.empty() ? nullptr : m_tabs[std::min(index, m_tabs.size() - 1)];
    // Both are indexes into the list that has just shifted, so they could now name another tab.
    m_pressed = m_dragged = -1;
    TabsChanged();
}

void CTabPaletteWindow::CloseAllTabs(CWnd* pKeeper)
{
    // Taking tabs from the back leaves the others' indexes alone. RemoveTab erases the one it is
    // given, so the loop ends.
    while (!m_tabs.empty()) {
        CTabWindow* pTab = m_tabs.back();
        RemoveTab(pTab, true);
        // The page outlives its palette's window.
        if (pKeeper && pTab->GetSafeHwnd())
            pTab->SetParent(pKeeper);
    }
}

void CTabPaletteWindow::SelectTab(CTabWindow* pTab)
{
    // Selecting the current tab sends no message to the host, which saves a needless refit.
    if (!pTab || pTab == m_pSelected || std::find(m_tabs.begin(), m_tabs.end(), pTab) == m_tabs.end())
        return;
    m_pSelected = pTab;
    TabsChanged();
}

void CTabPaletteWindow::TabsChanged()
{
    // The pages are placed before one is shown, so it does not appear at its old spot. The host
    // comes last because it resizes this window from the results; that leads back to RecalcTabs,
    // not to here, so there is no endless round.
    RecalcTabs();
    for (CTabWindow* pTab : m_tabs)
        if (pTab->GetSafeHwnd())
            pTab->ShowWindow(pTab == m_pSelected ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (GetSafeHwnd())
        Invalidate(FALSE);
    if (CWnd* pHost = GetParent())
        pHost->SendMessage(s_sizeToDockBarMessage, 0, reinterpret_cast<LPARAM>(this));
}

void CTabPaletteWindow::RecalcTabs()
{
    // Titles cannot be measured without a window. The outlines then stay empty, and TabAt finds
    // nothing.
    m_outlines.clear();
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Even in a tiny client area the strip keeps a width of 8, so the row arithmetic stays
    // positive.
    const int left = 2, top = 2, right = std::max(left + 8, client.right - 2);
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&BoldFont());
    int x = left, row = 0;
    for (CTabWindow* pTab : m_tabs) {
        // In a client 204 wide the strip runs from 2 to 202. Three tabs of 80 lie at 2 to 82 and
        // 83 to 163, and the third would end at 244, so it starts row 1. The test on x keeps a
        // title wider than the strip from leaving an empty row before it.
        const int width = dc.GetTextExtent(pTab->GetTitle()).cx + 4;
        // A tab that passes the strip's right edge starts a row.
        if (x + width > right && x > left) {
            ++row;
            x = left;
        }
        m_outlines.push_back({ CRect(x, 0, x + width, m_tabHeight), row });
        x += width + 1;
    }
    dc.SelectObject(pOld);
    m_rows = row + 1;
    // Rows overlap by 3 pixels: with tabs of 17, three rows take 17 + 14 + 14 = 45.
    m_stripHeight = m_tabHeight + (m_rows - 1) * (m_tabHeight - 3);

    // Each row spread over the width; a row of the selected tab alone takes three quarters.
    const int selected = int(std::find(m_tabs.begin(), m_tabs.end(), m_pSelected) - m_tabs.begin());
    for (int r = 0; r < m_rows; ++r) {
        std::vector<size_t> inRow;
        for (size_t i = 0; i < m_outlines.size(); ++i)
            if (m_outlines[i].row == r)
                inRow.push_back(i);
        if (inRow.empty())
            continue;
        // With no selected tab, selected equals the number of tabs and matches no index. In the
        // strip of 200 above, a lone selected tab becomes 150 wide.
        if (inRow.size() == 1 && int(inRow[0]) == selected) {
            CRect& tab = m_outlines[inRow[0]].rect;
            tab.right = tab.left + (right - left) * 3 / 4;
            continue;
        }
        // For tabs ending at 82 and 163 the space is 201 - 163 = 38, so each share is 19. The
        // first becomes 2 to 101 and the second 102 to 201: each tab grows by one share and moves
        // by the shares before it.
        const int space = (right - 1) - m_outlines[inRow.back()].rect.right;
        const int share = space > 0 ? space / int(inRow.size()) : 0;
        for (size_t k = 0; k < inRow.size(); ++k) {
            CRect& tab = m_outlines[inRow[k]].rect;
            tab.left += share * int(k);
            tab.right += share * int(k + 1);
        }
        // The division may leave a remainder, which goes to the last tab so that every spread row
        // ends at the same edge.
        if (space > 0)
            m_outlines[inRow.back()].rect.right = right - 1;
    }
    // The selected tab's row next to the pages.
    if (selected < int(m_outlines.size())) {
        // The two rows trade places: with rows 0, 1 and 2 and the selection in row 0, row 0
        // becomes 2, row 2 becomes 0 and row 1 stays.
        const int selectedRow = m_outlines[size_t(selected)].row, last = m_rows - 1;
        if (selectedRow != last)
            for (TabPoints& tab : m_outlines)
                tab.row = tab.row == selectedRow ? last : tab.row == last ? selectedRow : tab.row;
    }
    // The rectangles have had top 0 until now, so the swap needed to change just the row numbers.
    // With tabs of 17, row 1 starts at 2 + 14 = 16.
    for (TabPoints& tab : m_outlines)
        tab.rect.OffsetRect(0, top + tab.row * (m_tabHeight - 3));
    // The pages below the strip, at their own size.
    for (CTabWindow* pTab : m_tabs)
        if (pTab->GetSafeHwnd())
            pTab->SetWindowPos(nullptr, left, top + m_stripHeight + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// With tabs of 17, row 0 covers y 2 to 18 and row 1 begins at 16, so a click at 17 goes to row 1,
// which is also painted on top. The result is -1 between and beyond the tabs.
int CTabPaletteWindow::TabAt(CPoint point) const
{
    // The front rows overlap the ones behind: the last row first.
    for (int r = m_rows - 1; r >= 0; --r)
        for (size_t i = 0; i < m_outlines.size(); ++i)
            if (m_outlines[i].row == r && m_outlines[i].rect.PtInRect(point))
                return int(i);
    return -1;
}

bool CTabPaletteWindow::StripContains(CPoint screen) const
{
    // A hidden palette must not catch a drop at a place where the user sees something else.
    if (!GetSafeHwnd() || !IsWindowVisible())
        return false;
    CPoint point = screen;
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    // The full width counts, so a tab can also be dropped on the empty part beside the tabs.
    return CRect(0, 0, client.right, 2 + m_stripHeight).PtInRect(point) != FALSE;
}

CSize CTabPaletteWindow::GetWantedSize() const
{
    const CSize page = m_pSelected ? m_pSelected->GetPageSize() : CSize(0, 0);
    // A 200 x 150 page under a strip of 17 wants 204 x 173. The page starts at 2 + 17 + 2 = 21,
    // the same offset RecalcTabs gives it, and 2 pixels remain below.
    return CSize(page.cx + 4, 2 + m_stripHeight + 2 + page.cy + 2);
}

void CTabPaletteWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A new width can change the rows. The host is not told from here, since it may be the one
    // resizing this window.
    RecalcTabs();
    Invalidate(FALSE);
}

BOOL CTabPaletteWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void CTabPaletteWindow::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Drawn whole aside and shown at once: the tabs overlap.
    CTPMemDC dc(&paint, client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    const int lineY = 2 + m_stripHeight;
    if (m_outlines.empty()) {
        dc.FillSolidRect(0, lineY, client.right, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    dc.FillSolidRect(0, lineY, client.right, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CFont* pOld = dc.SelectObject(&BoldFont());
    dc.SetBkMode(TRANSPARENT);
    auto draw = [&](size_t i) {
        // The fill reaches 2 pixels lower for the selected tab, which covers the highlight line in
        // front of its page. The title uses the rectangle without that growth, so it stays level
        // with its neighbours.
        CRect tab = m_outlines[i].rect;
        const bool selected = m_tabs[i] == m_pSelected;
        const bool pressed = int(i) == m_pressed;
        // The selected tab stands raised toward the pages, over the line beneath the strip.
        if (selected)
            tab.InflateRect(0, 0, 0, 2);
        dc.FillSolidRect(tab, ::GetSysColor(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.FillSolidRect(tab.left, tab.top, tab.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.FillSolidRect(tab.left, tab.top, 1, tab.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.FillSolidRect(tab.right - 1, tab.top, 1, tab.Height(), ::GetSysColor(COLOR_BTNSHADOW));
        dc.SetTextColor(::GetSysColor(pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        const CString title = m_tabs[i]->GetTitle();
        CRect text = m_outlines[i].rect;
        dc.DrawText(title, title.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    // Rows go from back to front and each row from right to left, with the selected tab last, so
    // later tabs cover the edges of earlier ones.
    for (int r = 0; r < m_rows; ++r) {
        int selectedHere = -1;
        for (size_t i = m_outlines.size(); i-- > 0;) {
            if (m_outlines[i].row != r)
                continue;
            if (m_tabs[i] == m_pSelected)
                selectedHere = int(i);
            else
                draw(i);
        }
        if (selectedHere >= 0)
            draw(size_t(selectedHere));
    }
    dc.SelectObject(pOld);
}

void CTabPaletteWindow::OnLButtonDown(UINT, CPoint point)
{
    const int tab = TabAt(point);
    if (tab < 0)
        return;
    m_pressed = tab;
    m_pressPoint = point;
    m_dragging = false;
    // With the capture the button's release arrives here even outside the window. Nothing is
    // selected yet; that waits for the release.
    SetCapture();
    if (m_tearOff) {
        SetTimer(kDragTimer, kDragDelay, nullptr);
        m_timerRunning = true;
    }
    Invalidate(FALSE);
}

void CTabPaletteWindow::OnTimer(UINT_PTR id)
{
    if (id != kDragTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // A window timer repeats until killed, and one tick is enough to start the drag.
    KillTimer(kDragTimer);
    m_timerRunning = false;
    // The press may have ended or lost the mouse before the tick, and then no drag starts.
    if (m_pressed < 0 || GetCapture() != this)
        return;
    m_dragging = true;
    m_dragged = m_pressed;
    m_pOutlineWnd = std::make_unique<CTabDragOutline>();
    // The screen is copied before MakeOutline first shows the popup, so the outline is not part of
    // the picture.
    m_pOutlineWnd->Begin();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    MakeOutline(cursor);
}

void CTabPaletteWindow::MakeOutline(CPoint screen)
{
    if (m_dragged < 0 || m_dragged >= int(m_outlines.size()))
        return;
    // The tab and its page as they would lie with the tab under the pointer.
    CRect tab = m_outlines[size_t(m_dragged)].rect;
    ClientToScreen(&tab);
    CPoint press = m_pressPoint;
    ClientToScreen(&press);
    // The tab moves by the distance from the press to the pointer, so the pointer keeps its place
    // within the tab.
    tab.OffsetRect(screen - press);
    const CSize page = m_tabs[size_t(m_dragged)]->GetPageSize();
    // A tab at x 102 stands 100 right of the page's edge at 2. Moved to 302, it puts the page's
    // left edge at 202, so tab and page keep their offset. The outline runs round the tab, then
    // the page, and closes along the page's top.
    const int pageTop = tab.bottom, pageLeft = tab.left - (m_outlines[size_t(m_dragged)].rect.left - 2);
    const POINT outline[8] = { { tab.left, tab.bottom },  { tab.left, tab.top },          { tab.right, tab.top },
                               { tab.right, pageTop },    { pageLeft + page.cx, pageTop }, { pageLeft + page.cx, pageTop + page.cy },
                               { pageLeft, pageTop + page.cy }, { pageLeft, pageTop } };
    std::copy(std::begin(outline), std::end(outline), m_outline);
    if (m_pOutlineWnd)
        m_pOutlineWnd->Move(m_outline, int(std::size(m_outline)));
}

void CTabPaletteWindow::OnMouseMove(UINT, CPoint point)
{
    // Moves during a press do nothing until the timer has turned it into a drag.
    if (!m_dragging)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    MakeOutline(screen);
}

void CTabPaletteWindow::EndPress()
{
    if (m_timerRunning)
        KillTimer(kDragTimer);
    m_timerRunning = false;
    // The state is cleared before ReleaseCapture, which calls OnCaptureChanged at once; with
    // m_dragging still set, that would run EndPress again.
    m_pressed = -1;
    m_dragging = false;
    m_dragged = -1;
    // The outline is erased before anything moves.
    m_pOutlineWnd.reset();
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate(FALSE);
}

void CTabPaletteWindow::OnLButtonUp(UINT, CPoint point)
{
    // EndPress resets these, so they are copied first, and m_dragged is put back for Drop to read.
    const int pressed = m_pressed, dragged = m_dragged;
    const bool dragging = m_dragging;
    EndPress();
    if (dragging && dragged >= 0 && dragged < GetTabCount()) {
        m_dragged = dragged;
        CPoint screen = point;
        ClientToScreen(&screen);
        Drop(screen);
        m_dragged = -1;
        return;
    }
    // Releasing over another tab, or beside the tabs, cancels the click.
    if (pressed >= 0 && pressed == TabAt(point))
        SelectTab(m_tabs[size_t(pressed)]);
}

void CTabPaletteWindow::Drop(CPoint screen)
{
    CTabWindow* pTab = m_tabs[size_t(m_dragged)];
    CTabPaletteWindow* pTarget = m_pManager ? m_pManager->FindPaletteWindowAt(screen) : nullptr;
    // A tab let go over its own strip stays where it was; dragging does not reorder tabs.
    if (pTarget == this)
        return;
    // Owner, manager and tab are fetched before RemoveTab, which resets m_dragged and may start
    // this palette closing.
    CFrameWnd* pOwner = GetOwnerFrame();
    CTabPaletteManager* pManager = m_pManager;
    // This window may go with its last tab: nothing of it is touched after the move.
    RemoveTab(pTab);
    if (pTarget)
        pTarget->AddTab(pTab, true);
    else if (pManager)
        pManager->FloatTab(pTab, screen, pOwner);
}

void CTabPaletteWindow::OnCaptureChanged(CWnd* pWnd)
{
    // A drag timer still running needs no attention here: OnTimer finds no pressed tab and just
    // stops it.
    if (pWnd != this && m_pressed >= 0 && !m_dragging) {
        m_pressed = -1;
        Invalidate(FALSE);
    } else if (pWnd != this && m_dragging) {
        // The mouse was taken away mid-drag: the drag ends where it is, dropping nothing.
        EndPress();
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CTabPaletteWindow::OnRButtonUp(UINT, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    // Each coordinate is packed into 16 bits, so the receiver has to read them as signed for a
    // point left of or above the main screen.
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->GetSafeHwnd())
        pMain->SendMessage(s_rButtonUpMessage, 0, MAKELPARAM(screen.x, screen.y));
}

void CTabPaletteWindow::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    // The colours are looked up at each paint, so repainting is enough to take on the new ones.
    Invalidate(FALSE);
}

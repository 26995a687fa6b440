/*
 * Shows a stack of panes behind one tab strip, with at most one pane visible below it. The list
 * order gives the tab order; the front pane is the wanted one, and GetShownPane settles which is
 * really shown. Arrange then places the windows and delivers an activation that SetFrontPane had
 * to put off. A mouse press selects a tab, a longer move turns it into a drag, and the release
 * hands the pane to the farm. Collapsing changes a flag and asks the farm for a new layout.
 */
#include <QUI/Dock/LimitShed.h>

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Renderer.h>

#include <algorithm>
#include <cstdlib>

namespace QUI::Dock {

IMPLEMENT_DYNAMIC(Shed, CWnd)
IMPLEMENT_DYNAMIC(LimitShed, Shed)

BEGIN_MESSAGE_MAP(Shed, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {
constexpr int kDragThreshold = 4;
}

Shed::Shed(Farm& farm) : m_farm(farm) {}

Shed::~Shed()
{
    // Detach calls RemovePane, which erases from m_panes, so the loop walks a copy.
    for (Pane* pPane : std::vector<Pane*>(m_panes))
        pPane->Detach();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL Shed::Create(CWnd* pParent)
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double click could not
    // toggle the shed.
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"",
                          WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), pParent, 0);
}

void Shed::AddPane(Pane* pPane, Pane* pBefore, bool front)
{
    if (!pPane)
        return;
    if (pPane->m_pShed)
        pPane->m_pShed->RemovePane(pPane);
    // A null or unknown pBefore puts the pane last.
    auto at = std::find(m_panes.begin(), m_panes.end(), pBefore);
    m_panes.insert(at, pPane);
    pPane->m_pShed = this;
    // The pane stays hidden until Arrange. A shed without a window leaves the parent alone;
    // Paddock::AddChild moves such panes once the window exists.
    if (GetSafeHwnd() && pPane->GetSafeHwnd()) {
        pPane->ShowWindow(SW_HIDE);
        pPane->SetParent(this);
    }
    if (front || !m_pFront)
        SetFrontPane(pPane, false);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void Shed::RemovePane(Pane* pPane)
{
    auto at = std::find(m_panes.begin(), m_panes.end(), pPane);
    if (at == m_panes.end())
        return;
    m_panes.erase(at);
    pPane->m_pShed = nullptr;
    if (m_pFront == pPane)
        m_pFront = m_panes.empty() ? nullptr : m_panes.front();
    if (m_pActivate == pPane)
        m_pActivate = nullptr;
    // Forgetting the press keeps a later button release from dropping a pane that is gone.
    if (m_pPressed == pPane) {
        m_pPressed = nullptr;
        m_dragging = false;
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

std::vector<Pane*> Shed::GetVisiblePanes() const
{
    std::vector<Pane*> visible;
    for (Pane* pPane : m_panes)
        if (pPane->IsVisible())
            visible.push_back(pPane);
    return visible;
}

bool Shed::HasVisiblePane() const
{
    return std::any_of(m_panes.begin(), m_panes.end(), [](const Pane* pPane) { return pPane->IsVisible(); });
}

void Shed::SetFrontPane(Pane* pPane, bool activate)
{
    // A pane of another shed is refused, while null clears the front.
    if (pPane && std::find(m_panes.begin(), m_panes.end(), pPane) == m_panes.end())
        return;
    m_pFront = pPane;
    m_pActivate = nullptr;
    if (!activate || !pPane)
        return;
    // A pane activated while hidden could not show what it reads from the
    // view (the Transform pane shows the selection only while visible).
    if (pPane->GetSafeHwnd() && pPane->IsWindowVisible())
        pPane->OnPaneActivate(0);
    else
        m_pActivate = pPane;
}

Pane* Shed::GetShownPane() const
{
    if (m_pFront && m_pFront->IsVisible())
        return m_pFront;
    // m_pFront stays unchanged, so a hidden front pane returns to the top when it becomes visible
    // again.
    for (Pane* pPane : m_panes)
        if (pPane->IsVisible())
            return pPane;
    return nullptr;
}

void Shed::Arrange(const CRect& rect, bool open)
{
    if (!GetSafeHwnd())
        return;
    MoveWindow(rect, FALSE);
    const int header = m_farm.GetRenderer().GetHeaderHeight();
    // Collapsed or not open leaves pShown null, and the loop hides every pane window.
    Pane* pShown = IsExpanded() && open ? GetShownPane() : nullptr;
    for (Pane* pPane : m_panes) {
        if (!pPane->GetSafeHwnd())
            continue;
        if (pPane == pShown) {
            pPane->MoveWindow(0, header, rect.Width(), std::max(0, rect.Height() - header));
            pPane->ShowWindow(SW_SHOWNOACTIVATE);
        } else {
            pPane->ShowWindow(SW_HIDE);
        }
    }
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate(FALSE);
    // IsWindowVisible also needs visible parents; until then the activation stays pending for a
    // later Arrange. It is cleared before the call so that a nested layout cannot repeat it.
    if (pShown && pShown == m_pActivate && pShown->IsWindowVisible()) {
        m_pActivate = nullptr;
        pShown->OnPaneActivate(0);
    }
}

std::vector<CRect> Shed::GetTabRects()
{
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    return m_farm.GetRenderer().LayoutTabs(dc, *this, client.Width());
}

Pane* Shed::TabAt(CPoint point)
{
    const std::vector<CRect> tabs = GetTabRects();
    const std::vector<Pane*> panes = GetVisiblePanes();
    for (size_t i = 0; i < tabs.size() && i < panes.size(); ++i)
        if (tabs[i].PtInRect(point))
            return panes[i];
    return nullptr;
}

void Shed::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int header = m_farm.GetRenderer().GetHeaderHeight();
    m_farm.GetRenderer().DrawHeader(dc, *this, CRect(0, 0, client.right, std::min(header, client.bottom)));
    if (!GetShownPane() || !IsExpanded())
        if (client.bottom > header)
            dc.FillSolidRect(0, header, client.right, client.bottom - header, ::GetSysColor(COLOR_BTNFACE));
}

// OnPaint covers the header and any bare body itself; erasing first would only flicker.
BOOL Shed::OnEraseBkgnd(CDC*) { return TRUE; }

void Shed::OnLButtonDown(UINT, CPoint point)
{
    m_farm.SetCurrentShed(this);
    Pane* pPane = TabAt(point);
    if (!pPane)
        return;
    if (pPane != GetShownPane()) {
        SetFrontPane(pPane, true);
        m_farm.UpdateLayout();
    }
    m_pPressed = pPane;
    m_pressPoint = point;
    m_dragging = false;
    SetCapture();
}

void Shed::OnMouseMove(UINT, CPoint point)
{
    if (!m_pPressed || m_dragging)
        return;
    // Strictly more than 4 pixels on one axis: a press at x 100 stays a click at 104 and becomes a
    // drag at 105.
    if (std::abs(point.x - m_pressPoint.x) > kDragThreshold || std::abs(point.y - m_pressPoint.y) > kDragThreshold)
        m_dragging = true;
}

void Shed::OnLButtonUp(UINT, CPoint point)
{
    // ReleaseCapture sends WM_CAPTURECHANGED, whose handler resets the press, so both values are
    // kept in locals.
    Pane* pPane = m_pPressed;
    const bool dragged = m_dragging;
    m_pPressed = nullptr;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    if (!pPane || !dragged)
        return;
    ClientToScreen(&point);
    // The farm may move this shed's last pane away; nothing of the shed is
    // touched after the drop.
    m_farm.DropPane(pPane, point);
}

void Shed::OnLButtonDblClk(UINT, CPoint point)
{
    // Only a LimitShed can collapse, and only a double click in the header counts.
    auto* pLimit = dynamic_cast<LimitShed*>(this);
    if (!pLimit || point.y >= m_farm.GetRenderer().GetHeaderHeight())
        return;
    if (pLimit->IsExpanded())
        pLimit->Collapse();
    else
        pLimit->Expand();
}

void Shed::OnRButtonUp(UINT, CPoint point)
{
    ClientToScreen(&point);
    m_farm.ShowContextMenu(this, point);
}

void Shed::OnCaptureChanged(CWnd* pWnd)
{
    // Capture lost to another window or to none cancels the drag, so an interrupted one does not
    // drop its pane.
    if (pWnd != this) {
        m_pPressed = nullptr;
        m_dragging = false;
    }
}

void LimitShed::Expand()
{
    m_expanded = true;
    GetFarm().RelayoutFrame();
}

void LimitShed::Collapse()
{
    m_expanded = false;
    GetFarm().RelayoutFrame();
}

} // namespace QUI::Dock

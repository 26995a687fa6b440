/*
 * Gives a window a document to show and adds scrolling to it. CView joins its document while it is
 * created and leaves it when destroyed, tells its frame when it becomes or stops being active, and
 * paints by calling OnPrepareDC and then OnDraw. CScrollView builds on that order: scroll input
 * ends in ScrollToPosition, which moves the bars and the pixels, and OnPrepareDC shifts the origin
 * by the same amount. The scroll bars themselves hold the current position, so no second copy has
 * to be kept in step.
 */
#include "WndState.h"
#include "afxpriv.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Without this the document would go on calling a deleted view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = mfcwnd::FrameOrViewClass();
    // A view has no border of its own when its frame draws a client edge.
    if (cs.style & WS_BORDER) {
        // WS_BORDER is traded for the sunken edge, so a view created with that style, as the
        // splitter's panes are, does not get both.
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The creation parameter is taken to be a CCreateContext, so whoever creates a view must pass
    // that type or null here.
    auto *pContext = static_cast<CCreateContext *>(lpcs->lpCreateParams);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame has to forget this view while the window still exists, since GetParentFrame climbs
    // from m_hWnd.
    if (CFrameWnd *pFrame = GetParentFrame(); pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// A view owns itself: it must be made with new, and no pointer to it may be used once its window
// has been destroyed.
void CView::PostNcDestroy() { delete this; }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    // The view first, then its document.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // The origin and modes have to be set before drawing, and CScrollView depends on this call to
    // show the scrolled part.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC *, void *) {}

// The null sender differs from any view, so the default OnUpdate repaints the whole client area.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnUpdate(CView *pSender, LPARAM, CObject *)
{
    // A view that reports its own change is taken to have drawn it already, so it is not
    // repainted.
    if (pSender != this)
        Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView *, CView *)
{
    if (bActivate) {
        // The frame activating its view gives it the focus.
        CFrameWnd *pFrame = GetParentFrame();
        // The focus moves only if this frame is the active one within its top-level frame, so
        // activating a view elsewhere cannot pull the focus away.
        if (pFrame && pFrame == pFrame->GetTopLevelFrame()->GetActiveFrame() && ::GetFocus() != m_hWnd)
            SetFocus();
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd *) {}

BOOL CView::IsSelected(const CObject *) const { return FALSE; }

int CView::OnMouseActivate(CWnd *pDesktopWnd, UINT nHitTest, UINT message)
{
    const int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    // A click in a view makes it the active view of its frame; a click in the
    // active view while another window has the focus (a pane clicked before)
    // activates it again, which gives it the focus back.
    CFrameWnd *pParentFrame = GetParentFrame();
    if (pParentFrame) {
        const HWND hWndFocus = ::GetFocus();
        // Focus in a child control of the view counts as focus in the view, so clicking does not
        // take it from that control.
        if (pParentFrame->GetActiveView() == this && hWndFocus != m_hWnd && !::IsChild(m_hWnd, hWndFocus))
            OnActivateView(TRUE, this, this);
        else
            pParentFrame->SetActiveView(this);
    }
    return nResult;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = { 0, 0 };

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE &sizePage, const SIZE &sizeLine)
{
    // Logical units are device units until the drawing layer maps them.
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    // A zero page becomes a tenth of the total and a zero line a tenth of the page: a total of
    // 1000 gives a page of 100 and a line of 10.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Sizes may be set before the window exists; the bars are then brought up to date by a later
    // OnSize.
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const { return GetDeviceScrollPosition(); }

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint old = GetDeviceScrollPosition();
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
    // Windows limits the position to the bar's range, so it is read back and the pixels move by
    // what really changed. Going from 0 to 30 scrolls the contents by -30, which is upward.
    const CPoint now = GetDeviceScrollPosition();
    if (now != old)
        ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::OnPrepareDC(CDC *pDC, void *pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    const CPoint pos = GetDeviceScrollPosition();
    // At position 30 the origin lies 30 units above the client area, so OnDraw can use document
    // coordinates and need not know the scroll position.
    pDC->SetViewportOrg(-pos.x, -pos.y);
}

void CScrollView::UpdateBars()
{
    CRect client;
    GetClientRect(&client);
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // A range of 0 to total minus 1 with the client size as page stops scrolling at the end of the
    // contents: 1000 in a client of 300 gives at most 999 - 299 = 700.
    info.nMax = std::max<LONG>(0, m_totalLog.cx - 1);
    info.nPage = static_cast<UINT>(std::max<LONG>(0, client.Width()));
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    info.nMax = std::max<LONG>(0, m_totalLog.cy - 1);
    info.nPage = static_cast<UINT>(std::max<LONG>(0, client.Height()));
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    const bool needH = m_totalLog.cx > client.Width(), needV = m_totalLog.cy > client.Height();
    // A bar is switched only when its state must change, because doing so resizes the client area
    // and brings OnSize back into this method.
    if (((GetStyle() & WS_HSCROLL) != 0) != needH)
        ShowScrollBar(SB_HORZ, needH);
    if (((GetStyle() & WS_VSCROLL) != 0) != needV)
        ShowScrollBar(SB_VERT, needV);
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A zero map mode is taken to mean that SetScrollSizes has set nothing yet, and the bars are
    // left alone.
    if (m_nMapMode)
        UpdateBars();
}

// One code word carries both axes, and 0xFF matches no case in OnScroll's switch, so the vertical
// position stays as it is.
void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *) { OnScroll(MAKEWORD(nSBCode, 0xFF), nPos); }
void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *) { OnScroll(MAKEWORD(0xFF, nSBCode), nPos); }

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    CPoint pos = GetDeviceScrollPosition();
    const CPoint orig = pos;
    auto step = [&](BYTE code, LONG &value, LONG page, LONG line) {
        switch (code) {
        case SB_TOP: value = 0; break;
        // Deliberately far too large; the scroll bar cuts it down to its real end.
        case SB_BOTTOM: value = INT_MAX; break;
        case SB_LINEUP: value -= line; break;
        case SB_LINEDOWN: value += line; break;
        case SB_PAGEUP: value -= page; break;
        case SB_PAGEDOWN: value += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: value = static_cast<LONG>(nPos); break;
        default: break;
        }
    };
    step(LOBYTE(nScrollCode), pos.x, m_pageDev.cx, m_lineDev.cx);
    step(HIBYTE(nScrollCode), pos.y, m_pageDev.cy, m_lineDev.cy);
    return OnScrollBy(CSize(pos.x - orig.x, pos.y - orig.y), bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const CPoint old = GetDeviceScrollPosition();
    // With bDoScroll false the call moves nothing and reports TRUE.
    if (!bDoScroll)
        return TRUE;
    ScrollToPosition(CPoint(old.x + sizeScroll.cx, old.y + sizeScroll.cy));
    const CPoint now = GetDeviceScrollPosition();
    if (now != old) {
        // Paints the uncovered strip at once, so repeated scrolling does not leave blank bands
        // behind.
        UpdateWindow();
        return TRUE;
    }
    return FALSE;
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Turning the wheel away from the user is positive and must scroll up: a delta of 120 gives -3
    // lines, and -240 gives 6.
    const int lines = -zDelta / WHEEL_DELTA * 3;
    return OnScrollBy(CSize(0, lines * m_lineDev.cy), TRUE);
}

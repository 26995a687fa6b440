/*
 * Gives tool and status bars their shared behaviour: registering with a frame, taking room along
 * one of its edges and refreshing command states when idle. A derived bar calls AttachToFrame
 * while it is being created. Later, WM_SIZEPARENT makes a visible bar ask the virtual
 * CalcFixedLayout for its size and cut that from the rectangle passed in the message.
 * WM_IDLEUPDATECMDUI leads to the derived OnUpdateCmdUI. m_pDockSite ties the bar to its frame and
 * is cleared once the bar has been removed from it.
 */
#include "windows/WndState.h"
#include "afxpriv.h"
#include "afxbars.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    // Still set when OnDestroy never ran, for instance when creating the window failed after
    // AttachToFrame; the frame would otherwise keep a pointer to a dead bar.
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

BOOL CControlBar::AttachToFrame(CWnd *pParentWnd, DWORD dwStyle)
{
    // Only the CBRS bits are kept here; the derived bars strip those same bits from the window
    // style.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (pParentWnd && pParentWnd->IsFrameWnd()) {
        m_pDockSite = static_cast<CFrameWnd *>(pParentWnd);
        m_pDockSite->AddControlBar(this);
    }
    return TRUE;
}

int CControlBar::GetCount() const { return 0; }

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    // An unchanged style must not cost the frame a new layout.
    if (m_dwStyle == dwStyle)
        return;
    m_dwStyle = dwStyle;
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

CFrameWnd *CControlBar::GetDockingFrame() const { return m_pDockSite ? m_pDockSite : GetParentFrame(); }

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // 32767 means as long as possible, and OnSizeParent cuts it to the room there is. Across that
    // direction the base class asks for 0, so derived bars override this to get a thickness.
    CSize size;
    size.cx = (bStretch && bHorz ? 32767 : 0);
    size.cy = (bStretch && !bHorz ? 32767 : 0);
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) { return CalcFixedLayout(TRUE, (nMode & 0x1) != 0 || true); }

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto *lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS *>(lParam);
    const DWORD dwStyle = m_dwStyle;
    // A hidden bar, or one without an alignment, takes no room.
    if (!(GetStyle() & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY))
        return 0;
    CRect rect(lpLayout->rect);
    const BOOL bHorz = (dwStyle & CBRS_ORIENT_HORZ) != 0;
    const CSize sizeAvail = rect.Size();
    CSize size = CalcFixedLayout(lpLayout->bStretch, bHorz);
    // For a top bar asking for 32767 by 26 in a free area of 800 by 600, this leaves 800 by 26.
    size.cx = std::min(size.cx, sizeAvail.cx);
    size.cy = std::min(size.cy, sizeAvail.cy);
    if (bHorz) {
        lpLayout->sizeTotal.cy += size.cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
        if (dwStyle & CBRS_ALIGN_TOP) {
            // Shrinking the passed rectangle leaves the remainder to whatever is laid out next;
            // the local copy still holds the area as it was before this bar.
            lpLayout->rect.top += size.cy;
        } else {
            // A bottom bar 22 high in an area ending at 600 starts at 578.
            rect.top = rect.bottom - size.cy;
            lpLayout->rect.bottom -= size.cy;
        }
    } else {
        lpLayout->sizeTotal.cx += size.cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
        if (dwStyle & CBRS_ALIGN_LEFT) {
            lpLayout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            lpLayout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // Without a deferred-position handle the message only measures: the totals and the free area
    // are updated, but no window moves.
    if (lpLayout->hDWP)
        AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CFrameWnd *pTarget = static_cast<CFrameWnd *>(GetOwner());
    // An owner that is not a frame cannot be the command target, so the parent frame takes its
    // place.
    if (!pTarget || !pTarget->IsFrameWnd())
        pTarget = GetParentFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
    return 0;
}

void CControlBar::OnDestroy()
{
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        // Cleared so that the destructor does not remove the bar a second time.
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

BOOL CControlBar::OnEraseBkgnd(CDC *pDC) { return CWnd::OnEraseBkgnd(pDC); }

void CControlBar::PostNcDestroy()
{
    // With m_bAutoDelete set the bar must have been made with new, and nothing may touch it after
    // this call.
    if (m_bAutoDelete)
        delete this;
}

BOOL CControlBar::PreTranslateMessage(MSG *pMsg) { return CWnd::PreTranslateMessage(pMsg); }

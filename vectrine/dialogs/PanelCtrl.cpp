/*
 * Takes over the place of a static control and paints a bordered rectangle with a shadow there.
 * OnSize records the client area, OnPaint prepares an off-screen bitmap of that size, and Draw
 * paints into whatever context it is given. Commands go through the panel's own handling first and
 * then to the parent.
 */
#include "dialogs/PanelCtrl.h"

IMPLEMENT_DYNCREATE(PanelCtrl, CWnd)

BEGIN_MESSAGE_MAP(PanelCtrl, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL PanelCtrl::CreateFromStatic(UINT nID, CWnd* pDialog)
{
    CWnd* pStatic = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(nID)) : nullptr;
    if (pStatic == nullptr)
        return FALSE;
    CRect rect;
    // Place and text are read before the static control is destroyed, and the rectangle is
    // converted because a child window is created in its parent's client coordinates.
    pStatic->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    CString text;
    pStatic->GetWindowText(text);
    pStatic->DestroyWindow();
    return Create(nullptr, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pDialog, nID);
}

BOOL PanelCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

BOOL PanelCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The buttons and links on the panel are the dialog's.
    const BOOL handled = CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (CWnd* pParent = GetParent())
        pParent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return handled;
}

void PanelCtrl::OnSize(UINT nType, int cx, int cy)
{
    m_client.SetRect(0, 0, cx, cy);
    CWnd::OnSize(nType, cx, cy);
}

// An area of 0,0 to 100,50 gives a panel from 0,0 to 97,47 and a shadow from 3,3 to 100,50. The
// shadow goes first, so the panel covers all of it but the strips at the right and bottom.
void PanelCtrl::Draw(CDC* pDC, const CRect& area) const
{
    // The panel leaves room for its shadow inside the area.
    CRect rect = area;
    rect.right -= kShadowOffset;
    rect.bottom -= kShadowOffset;
    CRect shadow = rect;
    shadow.OffsetRect(kShadowOffset, kShadowOffset);
    pDC->FillSolidRect(shadow, kShadow);
    CPen border(PS_SOLID, 1, kBorder);
    CBrush fill(m_fill);
    CPen* pOldPen = pDC->SelectObject(&border);
    CBrush* pOldBrush = pDC->SelectObject(&fill);
    pDC->Rectangle(rect);
    // The old brush and pen go back before the local ones are destroyed, as a GDI object must not
    // be deleted while selected.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

void PanelCtrl::OnPaint()
{
    CPaintDC dc(this);
    // Drawn off screen and copied in one go, so the panel does not flicker.
    CDC memory;
    CBitmap bitmap;
    // An empty area or a failed bitmap falls back to drawing straight on the window.
    if (m_client.IsRectEmpty() || !memory.CreateCompatibleDC(&dc)
        || !bitmap.CreateCompatibleBitmap(&dc, m_client.Width(), m_client.Height())) {
        Draw(&dc, m_client);
        return;
    }
    CBitmap* pOld = memory.SelectObject(&bitmap);
    // A new bitmap has undefined contents, and Draw leaves the top right and bottom left corners
    // bare, so the dialog's face colour goes underneath.
    memory.FillSolidRect(m_client, ::GetSysColor(COLOR_BTNFACE));
    Draw(&memory, m_client);
    dc.BitBlt(0, 0, m_client.Width(), m_client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(pOld);
}

// Reports the background as erased; the bitmap copied in OnPaint covers the client area anyway.
BOOL PanelCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

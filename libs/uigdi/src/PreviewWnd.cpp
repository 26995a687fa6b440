/*
 * A static control that shows a drawing from an off-screen buffer. InitPreview creates the buffer
 * once the window exists, Render erases it and lets Draw fill it, and OnPaint just copies it to
 * the screen. After a change in what is drawn, UpdatePreview has to be called, as a repaint alone
 * shows the old buffer.
 */
#include <QuarnUiGdi/PreviewWnd.h>

#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CPreviewWnd, CStatic)

BEGIN_MESSAGE_MAP(CPreviewWnd, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CPreviewWnd::CPreviewWnd() : m_backColour(::GetSysColor(COLOR_BTNFACE)) {}

CPreviewWnd::~CPreviewWnd() = default;

BOOL CPreviewWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The control paints itself: the static class leaves an owner-drawn
    // static's painting to its window procedure.
    cs.style = (cs.style & ~SS_TYPEMASK) | SS_OWNERDRAW;
    return CStatic::PreCreateWindow(cs);
}

void CPreviewWnd::InitPreview()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    if (!m_pContext)
        m_pContext = std::make_unique<QuarnGDI::CScreenRC>();
    // A side of zero is raised to 1, so the buffer is not given an empty rectangle.
    m_pContext->SetScreenRect(CRect(0, 0, std::max(1, client.Width()), std::max(1, client.Height())));
    Render();
}

void CPreviewWnd::Render()
{
    if (!m_pContext)
        return;
    m_pContext->Erase(m_backColour);
    m_pContext->RemoveInvalidRegions();
    Draw(*m_pContext);
}

void CPreviewWnd::UpdatePreview()
{
    Render();
    if (GetSafeHwnd() != nullptr) {
        Invalidate(FALSE);
        // Paints at once instead of waiting for the message queue to run empty.
        UpdateWindow();
    }
}

void CPreviewWnd::UpdateDC(CDC& dc)
{
    if (m_pContext)
        m_pContext->UpdateDC(dc.GetSafeHdc());
}

void CPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    UpdateDC(dc);
}

BOOL CPreviewWnd::OnEraseBkgnd(CDC*)
{
    // The buffer covers the client area.
    return TRUE;
}

void CPreviewWnd::OnSize(UINT nType, int cx, int cy)
{
    CStatic::OnSize(nType, cx, cy);
    // A size of zero, as when minimised, keeps the last buffer.
    if (m_pContext && cx > 0 && cy > 0) {
        m_pContext->SetScreenRect(CRect(0, 0, cx, cy));
        Render();
    }
}

} // namespace QuarnUiGdi

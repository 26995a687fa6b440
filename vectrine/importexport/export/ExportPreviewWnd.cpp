/*
 * Works out which part of a picture the zoom and centre leave visible, and paints that part.
 * Changes of image, zoom, centre or window size go through UpdateVisible to VisibleRect, and
 * OnPaint hands the resulting rectangle to the picture's Draw. The three setters do not repaint;
 * Pan does. Mouse input on the current preview is passed to the dialog, and BeginPan has to run
 * before Pan, which measures from the point it stored.
 */
#include "importexport/export/ExportPreviewWnd.h"

#include "importexport/export/ExportOptionsDialog.h"
#include "importexport/export/PreviewImage.h"

#include "Vectrine/ExportRes.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CExportPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CExportPreviewWnd::CExportPreviewWnd(CExportOptionsDialog& dialog, int slot) : m_dialog(dialog), m_slot(slot) {}

BOOL CExportPreviewWnd::Create(CWnd* pParent, const CRect& rect, UINT id)
{
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::CreateEx(0, windowClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, id);
}

// Zoom counts in thousandths, and zero or less is taken as 1000. A client of 200 by 100 at zoom
// 2000 gives w2 = 50 and h = 50, so the rectangle is 100 wide and 50 high.
CRect CExportPreviewWnd::VisibleRect(const CSize& client, int zoom, CPoint& centre, const CRect& bounds)
{
    if (zoom <= 0)
        zoom = 1000;
    const int w2 = static_cast<int>(static_cast<long long>(client.cx) * 1000 / zoom / 2);
    const int h = static_cast<int>(static_cast<long long>(client.cy) * 1000 / zoom);
    CRect r(centre.x - w2, centre.y - h / 2, centre.x + w2, centre.y + h / 2);
    if (r.left < bounds.left) {
        r.left = bounds.left;
        r.right = r.left + 2 * w2;
    }
    if (r.top < bounds.top) {
        r.top = bounds.top;
        r.bottom = r.top + 2 * (h / 2);
    }
    // When the view is wider than the picture, this shift pushes the left edge out again and the
    // later test halves the overhang. With bounds 0 to 100 and a view of 200, the edges go from
    // 0..200 to -100..100 and end at -50..150.
    if (r.right > bounds.right)
        r.OffsetRect(bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom)
        r.OffsetRect(0, bounds.bottom - r.bottom);
    // A picture smaller than the window sits in its middle.
    if (r.left < bounds.left)
        r.OffsetRect((bounds.left - r.left) / 2, 0);
    if (r.top < bounds.top)
        r.OffsetRect(0, (bounds.top - r.top) / 2);
    centre = r.CenterPoint();
    return r;
}

void CExportPreviewWnd::UpdateVisible()
{
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    // VisibleRect also writes the clamped centre back into m_centre, so the next drag starts from
    // what is really shown.
    m_visible = VisibleRect(client.Size(), m_zoom, m_centre, m_bounds);
}

void CExportPreviewWnd::SetImage(const CPreviewImage* pImage, bool resetCentre)
{
    // The pointer is kept, not the picture, so the picture must outlive its use here or be
    // replaced first.
    m_pImage = pImage;
    m_bounds = pImage != nullptr ? pImage->GetBounds() : CRect(0, 0, 0, 0);
    if (resetCentre)
        m_centre = m_bounds.CenterPoint();
    UpdateVisible();
}

void CExportPreviewWnd::SetZoom(int zoom)
{
    m_zoom = zoom;
    UpdateVisible();
}

void CExportPreviewWnd::SetCentre(CPoint centre)
{
    m_centre = centre;
    UpdateVisible();
}

void CExportPreviewWnd::BeginPan(CPoint mouse)
{
    m_panCentre = m_centre;
    m_panMouse = mouse;
}

void CExportPreviewWnd::Pan(CPoint mouse)
{
    const int halfWidth = m_visible.Width() / 2;
    const int halfHeight = m_visible.Height() / 2;
    // Counted from the start of the drag, not from the last move, so rounding does not add up.
    // Dragging 20 pixels right at zoom 2000 moves the centre 10 to the left.
    CPoint centre(m_panCentre.x - (mouse.x - m_panMouse.x) * 1000 / m_zoom,
                  m_panCentre.y - (mouse.y - m_panMouse.y) * 1000 / m_zoom);
    centre.x = std::max<int>(halfWidth, std::min<int>(centre.x, m_bounds.right - halfWidth));
    centre.y = std::max<int>(halfHeight, std::min<int>(centre.y, m_bounds.bottom - halfHeight));
    SetCentre(centre);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CExportPreviewWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateVisible();
}

// OnPaint covers the whole client area, so erasing first would only add flicker.
BOOL CExportPreviewWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CExportPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Drawn off the screen, then put there in one transfer.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* pOld = memory.SelectObject(&bitmap);
    memory.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (m_pImage != nullptr)
        m_pImage->Draw(memory, m_visible, client);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, so it must be deselected here.
    memory.SelectObject(pOld);
}

void CExportPreviewWnd::OnLButtonDown(UINT, CPoint point)
{
    // A press on another preview only selects it; panning takes a second press.
    if (!m_current) {
        m_dialog.SelectPreview(m_slot);
        return;
    }
    // Capture keeps the moves and the release coming when the mouse leaves the window.
    SetCapture();
    m_panning = true;
    ::SetCursor(HandCursor(true));
    m_dialog.BeginPan(point);
}

void CExportPreviewWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_panning)
        m_dialog.Pan(point);
}

void CExportPreviewWnd::OnLButtonUp(UINT, CPoint)
{
    if (!m_panning)
        return;
    m_panning = false;
    ReleaseCapture();
    m_dialog.RepaintPreviews();
}

HCURSOR CExportPreviewWnd::HandCursor(bool closed)
{
    // Loaded once: a cursor read from the resources is a new handle each time.
    static const HCURSOR open = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_EXPORT_HAND_OPEN));
    static const HCURSOR held = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_EXPORT_HAND_CLOSED));
    HCURSOR cursor = closed ? held : open;
    return cursor != nullptr ? cursor : ::LoadCursor(nullptr, closed ? IDC_SIZEALL : IDC_HAND);
}

BOOL CExportPreviewWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message)
{
    if (m_current && hitTest == HTCLIENT) {
        ::SetCursor(HandCursor(m_panning));
        // TRUE stops the default handling, which would put the class's arrow back.
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, hitTest, message);
}

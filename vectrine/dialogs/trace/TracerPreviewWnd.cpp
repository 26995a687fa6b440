/*
 * Paints a scaled view of an image and lets one tool at a time zoom or pan two such views in step.
 * A change of image, window size, centre or scale ends in UpdateView, which works out the visible
 * rectangle and repaints at once. Mouse messages go to the tool set on the window, and the tool
 * answers by calling ZoomIn, ZoomOut or Scroll on both previews.
 */
#include "dialogs/trace/TracerPreviewWnd.h"

#include "dialogs/controls/Placeholder.h"
#include "importexport/export/ExportPreviewWnd.h"
#include "importexport/export/PreviewImage.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CTracerPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

bool CTracerPreviewWnd::Create(CWnd* pDialog, UINT placeholder)
{
    if (!CreateInPlaceOf(*this, pDialog, placeholder, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS))
        return false;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void CTracerPreviewWnd::SetImage(const CPreviewImage* pImage, bool recentre)
{
    m_pImage = pImage;
    // The bounds are copied here, so an image whose size changes later must be set again. No image
    // gives an empty rectangle.
    m_bounds = pImage != nullptr ? pImage->GetBounds() : CRect(0, 0, 0, 0);
    if (recentre)
        m_centre = m_bounds.CenterPoint();
    UpdateView();
}

void CTracerPreviewWnd::Scroll(int dx, int dy)
{
    // The centre stays half a view away from each edge, counted from 0: a view 400 wide on an
    // image 1000 wide keeps it between 200 and 800.
    const int halfWidth = m_visible.Width() / 2, halfHeight = m_visible.Height() / 2;
    m_centre.x = std::min(std::max(m_centre.x + dx, halfWidth), m_bounds.right - halfWidth);
    m_centre.y = std::min(std::max(m_centre.y + dy, halfHeight), m_bounds.bottom - halfHeight);
    UpdateView();
}

bool CTracerPreviewWnd::ZoomIn()
{
    if (m_nScale * 2 > kMaxScale)
        return false;
    m_nScale *= 2;
    UpdateView();
    return true;
}

bool CTracerPreviewWnd::ZoomOut()
{
    // Halving drops remainders: 1000 goes through 500, 250, 125, 62, 31 and 15 to 7 and stops.
    // Doubling back from 7 passes 896, not 1000.
    if (m_nScale <= kMinScale)
        return false;
    m_nScale /= 2;
    UpdateView();
    return true;
}

void CTracerPreviewWnd::UpdateView()
{
    // Without a window the client area counts as empty, so an image may be set before Create;
    // OnSize works the view out again later.
    CRect client(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // The same view as the export previews': centred on a smaller image.
    m_visible = CExportPreviewWnd::VisibleRect(client.Size(), m_nScale, m_centre, m_bounds);
    if (m_hWnd != nullptr) {
        // UpdateWindow paints now instead of when the queue is idle, so the view keeps up with a
        // drag.
        Invalidate();
        UpdateWindow();
    }
}

void CTracerPreviewWnd::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    // The picture is put together off screen and copied in one go, against flicker. Each side is
    // at least 1 because the client area can be empty.
    bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
    CBitmap* pOld = memory.SelectObject(&bitmap);
    memory.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (m_pImage != nullptr && !m_visible.IsRectEmpty())
        m_pImage->Draw(memory, m_visible, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, and GDI does not delete a bitmap that is still
    // selected, so the old one goes back first.
    memory.SelectObject(pOld);
}

// OnPaint covers the whole client area; erasing it first would only flicker.
BOOL CTracerPreviewWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTracerPreviewWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateView();
}

BOOL CTracerPreviewWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }

void CTracerPreviewWnd::OnLButtonDown(UINT flags, CPoint point)
{
    // The dialog hears first which preview was clicked.
    GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), LPARAM(m_hWnd));
    // SendMessage returns only once the parent has handled the click, so a tool or active preview
    // chosen there already applies here.
    if (m_pTool != nullptr)
        m_pTool->OnLButtonDown(flags, point.x, point.y);
}

void CTracerPreviewWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnLButtonUp(flags, point.x, point.y);
}

void CTracerPreviewWnd::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnRButtonUp(flags, point.x, point.y);
}

void CTracerPreviewWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnMouseMove(flags, point.x, point.y);
}

void CTracerZoomTool::Zoom(bool in)
{
    for (CTracerPreviewWnd* pPreview : { &m_picture, &m_result })
        in ? pPreview->ZoomIn() : pPreview->ZoomOut();
}

void CTracerZoomTool::OnLButtonUp(UINT flags, int, int) { Zoom((flags & MK_SHIFT) == 0); }

void CTracerZoomTool::OnRButtonUp(UINT flags, int, int) { Zoom((flags & MK_SHIFT) != 0); }

void CTracerPanTool::OnLButtonDown(UINT, int x, int y)
{
    m_last = CPoint(x, y);
    m_bDragging = true;
    if (m_pActive != nullptr)
        m_pActive->SetCapture();
}

void CTracerPanTool::OnMouseMove(UINT, int x, int y)
{
    if (!m_bDragging)
        return;
    const int scale = m_picture.GetScale();
    // Pixels become image units: 50 pixels to the left at scale 2000 move the centre 25 units
    // right, so the image follows the pointer.
    const int dx = (m_last.x - x) * 1000 / scale, dy = (m_last.y - y) * 1000 / scale;
    for (CTracerPreviewWnd* pPreview : { &m_picture, &m_result })
        pPreview->Scroll(dx, dy);
    m_last = CPoint(x, y);
}

void CTracerPanTool::OnLButtonUp(UINT, int, int)
{
    if (m_bDragging)
        ::ReleaseCapture();
    m_bDragging = false;
}

/*
 * Draws the view's current spread into a cached bitmap, lays the outline of the visible area over
 * it, and turns drags on that outline into scrolling and zooming. Painting rebuilds the bitmap
 * only while the dirty flag is set; the rebuild also sets the spread-to-control transform and the
 * outline rectangle, which the mouse handlers rely on. Those handlers go the other way, through
 * the inverse transform into layout units, before calling the view. A drag keeps its mode, anchor
 * and start rectangle from button down until button up.
 */
#include "studio/panes/NavigatorCtrl.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/fills/patterns/TiledBitmap.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>

IMPLEMENT_DYNAMIC(CNavigatorCtrl, CWnd)

BEGIN_MESSAGE_MAP(CNavigatorCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

// A COLORREF holds red in its low byte, so this is RGB(128, 0, 0), a dark red.
constexpr COLORREF kOutline = 0x000080;
// Reach of a corner's hit area: the 3-pixel inset plus the 8-pixel handle that DrawViewRect draws.
constexpr int kCorner = 11;

} // namespace

CNavigatorCtrl::CNavigatorCtrl() = default;

CNavigatorCtrl::~CNavigatorCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CNavigatorCtrl::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    const CString windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    return CWnd::CreateEx(WS_EX_CLIENTEDGE, windowClass, L"Navigator Bar", WS_CHILD | WS_VISIBLE, rect, pParent, id);
}

void CNavigatorCtrl::SetDocView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    // An unchanged pair costs no redraw, so a caller whose spread content changed must call
    // Invalidate itself.
    if (pDoc == m_pDoc && pView == m_pView)
        return;
    m_pDoc = pDoc;
    m_pView = pView;
    Invalidate();
}

void CNavigatorCtrl::Invalidate()
{
    m_thumbnailDirty = true;
    if (GetSafeHwnd() != nullptr)
        CWnd::Invalidate(TRUE);
}

void CNavigatorCtrl::RebuildThumbnail()
{
    CRect client;
    GetClientRect(&client);
    // The early returns here leave the dirty flag set, so a later paint tries again.
    if (client.IsRectEmpty() || m_pView == nullptr)
        return;
    if (m_pDoc != nullptr) {
        const int index = m_pView->GetCurrentSpreadIndex();
        CSpread* pSpread = index >= 0 ? m_pDoc->GetSpread(index) : nullptr;
        if (pSpread == nullptr)
            return;
        const CRect bounds = pSpread->GetBounds();
        CRect target;
        FitRectToAspect(target, client, bounds.Size());
        // Leaves a 10-pixel margin, so the page's edge stays clear of the control's border.
        target.DeflateRect(10, 10);
        m_spreadToControl.Set(target, bounds);
        // The visible area goes from layout to spread to control units. A mapping may swap edges,
        // and PtInRect needs a normalized rectangle, hence the last step.
        CRect visible = m_pView->m_rcVisible;
        m_pView->GetLayoutToSpreadTransform(index).ApplyToMaxRect(visible);
        m_spreadToControl.ApplyToMaxRect(visible);
        visible.NormalizeRect();
        m_viewRect = visible;
    }
    RenderThumbnail(client.Size());
    m_thumbnailDirty = false;
}

void CNavigatorCtrl::RenderThumbnail(CSize size)
{
    // The spread area that falls on the whole control.
    const Q2DLtGeneral toSpread = m_spreadToControl.GetInverse();
    CRect area(CPoint(0, 0), size);
    toSpread.ApplyToMaxRect(area);
    area.NormalizeRect();
    QuarnGDI::CBitmapRC picture;
    // The bitmap has the control's pixel size but covers the spread area computed above, so its
    // drawing lines up with m_spreadToControl.
    if (!picture.Create(size, area))
        return;
    picture.Clear(m_pView->GetEraseColour());
    if (m_pDoc != nullptr) {
        // Not tested for null: RebuildThumbnail, the only caller, has already returned if the
        // document has no current spread.
        CSpread* pSpread = m_pDoc->GetSpread(m_pView->GetCurrentSpreadIndex());
        QuarnGDI::CRenderContextStack stack(&picture);
        // The pages white, then the spread's objects over them.
        QuarnGDI::CFillSolid white(RGB(255, 255, 255));
        stack.PushBrush(&white, nullptr);
        stack.PushPen(nullptr, nullptr, nullptr);
        stack.DrawRectangle(pSpread->GetBounds());
        stack.PopPen();
        stack.PopBrush();
        pSpread->Render(stack, CSpread::DrawFlagLayers);
    }
    m_thumbnail = new QuarnGDI::CLtBitmap(*picture.GetBitmap());
}

void CNavigatorCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* pDC = CDC::FromHandle(BeginPaint(&ps));
    if (m_pView != nullptr) {
        if (m_thumbnailDirty)
            RebuildThumbnail();
        CRect client;
        GetClientRect(&client);
        if (!client.IsRectEmpty()) {
            // The bitmap is painted unscaled, so one of another size, as after a resize without
            // Invalidate, gives way to a plain rectangle.
            if (m_thumbnail && CSize(m_thumbnail->Width(), m_thumbnail->Height()) == client.Size()) {
                m_thumbnail->PaintToDevice(pDC, client, CPoint(0, 0));
            } else {
                pDC->Rectangle(client);
            }
            if (m_pDoc != nullptr) {
                // The page's edge.
                CRect page = m_pDoc->GetSpread(std::max(0, m_pView->GetCurrentSpreadIndex()))->GetBounds();
                m_spreadToControl.ApplyToMaxRect(page);
                page.NormalizeRect();
                pDC->Draw3dRect(page, RGB(0, 0, 0), RGB(0, 0, 0));
            }
        }
        DrawViewRect(*pDC);
    }
    EndPaint(&ps);
}

void CNavigatorCtrl::DrawViewRect(CDC& dc) const
{
    CPen dotted(PS_DOT, 1, kOutline);
    CPen* pOldPen = dc.SelectObject(&dotted);
    // Combines the pen with the screen so that the outline shows on light and dark alike: on white
    // it keeps its own colour, on black it turns to the inverse.
    const int oldMode = dc.SetROP2(R2_NOTXORPEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(m_viewRect);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldMode);
    dc.SelectObject(pOldPen);
    const CRect& r = m_viewRect;
    const CPoint corners[] = { { r.left + 3, r.top + 3 }, { r.left + 3, r.bottom - 11 }, { r.right - 11, r.top + 3 },
                               { r.right - 11, r.bottom - 11 } };
    for (const CPoint& at : corners) {
        dc.Draw3dRect(at.x, at.y, 8, 8, RGB(255, 255, 255), kOutline);
        dc.FillSolidRect(at.x + 1, at.y + 1, 6, 6, kOutline);
    }
}

int CNavigatorCtrl::HitCorner(CPoint point, bool secondPair) const
{
    const CRect& r = m_viewRect;
    // The first pair is bottom right (+1) and top left (-1), the second bottom left (+1) and top
    // right (-1). The sign tells OnMouseMove which direction of drag grows the outline.
    if (!secondPair) {
        if (CRect(r.right - kCorner, r.bottom - kCorner, r.right, r.bottom).PtInRect(point))
            return 1;
        if (CRect(r.left, r.top, r.left + kCorner, r.top + kCorner).PtInRect(point))
            return -1;
        return 0;
    }
    if (CRect(r.left, r.bottom - kCorner, r.left + kCorner, r.bottom).PtInRect(point))
        return 1;
    if (CRect(r.right - kCorner, r.top, r.right, r.top + kCorner).PtInRect(point))
        return -1;
    return 0;
}

Q2DLtGeneral CNavigatorCtrl::ControlToLayout() const
{
    Q2DLtGeneral t = m_spreadToControl.GetInverse();
    // The order matters: control to spread first, then spread to layout.
    t += m_pView->GetSpreadToLayoutTransform(m_pView->GetCurrentSpreadIndex());
    return t;
}

void CNavigatorCtrl::ScrollViewTo(CPoint centre)
{
    ControlToLayout().ApplyTo(centre);
    m_pView->ScrollLayoutTo(centre, m_pView->GetViewArea().CenterPoint());
}

void CNavigatorCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    // A press beside the outline first centres it on the pointer, and the same press can then go
    // on as a drag.
    if (!m_viewRect.PtInRect(point))
        m_viewRect.OffsetRect(point - m_viewRect.CenterPoint());
    m_dragMode = DragMove;
    for (bool second : { false, true }) {
        if (const int hit = HitCorner(point, second)) {
            m_cornerSign = hit;
            m_cornerPair = second;
            m_dragMode = DragSize;
        }
    }
    m_dragAnchor = point;
    m_dragStartRect = m_viewRect;
    // Capture keeps the moves and the button up coming when the pointer leaves the control.
    SetCapture();
}

void CNavigatorCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    LPCTSTR cursor = IDC_SIZEALL;
    if (!m_viewRect.PtInRect(point) && m_dragMode != DragMove)
        cursor = IDC_ARROW;
    else if (HitCorner(point, false) != 0 || (m_dragMode == DragSize && !m_cornerPair))
        cursor = IDC_SIZENWSE;
    else if (HitCorner(point, true) != 0 || (m_dragMode == DragSize && m_cornerPair))
        cursor = IDC_SIZENESW;
    ::SetCursor(::LoadCursor(nullptr, cursor));
    if (m_dragMode == DragSize) {
        const int across = m_cornerPair ? -1 : 1;
        // Both opposite edges move, so the outline grows about its centre. Dragging the bottom
        // right handle 10 right and 5 down gives dx = -10 and dy = -5: the rectangle becomes 20
        // wider and 10 higher.
        const int dx = (m_dragAnchor.x - point.x) * across * m_cornerSign;
        const int dy = (m_dragAnchor.y - point.y) * m_cornerSign;
        CRect zoomTo(m_dragStartRect.left + dx, m_dragStartRect.top + dy, m_dragStartRect.right - dx, m_dragStartRect.bottom - dy);
        ControlToLayout().ApplyToMaxRect(zoomTo);
        zoomTo.NormalizeRect();
        m_pView->SetZoomToRect(zoomTo, Q2DScrollView32::ZoomFit);
    } else if (m_dragMode == DragMove) {
        // Starts from the rectangle at button down each time, so the offset is the whole drag and
        // no error adds up.
        m_viewRect = m_dragStartRect;
        m_viewRect.OffsetRect(point - m_dragAnchor);
        // The base class's Invalidate is meant: this class's own would mark the thumbnail dirty
        // and render the spread again at each move.
        CWnd::Invalidate(FALSE);
        UpdateWindow();
        ScrollViewTo(m_viewRect.CenterPoint());
        m_pView->UpdateWindow();
    }
}

void CNavigatorCtrl::OnLButtonUp(UINT, CPoint)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    // Covers a click without any move, which has only shifted the outline so far.
    if (m_dragMode == DragMove)
        ScrollViewTo(m_viewRect.CenterPoint());
    m_pView->UpdateWindow();
    m_dragMode = DragNone;
    ReleaseCapture();
}

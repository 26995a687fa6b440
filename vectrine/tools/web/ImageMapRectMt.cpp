/*
 * Drags out a rectangle in spread units and turns it into a hotspot when the drag ends. HitTest
 * and OnDragStart choose the spread, OnDragUpdate recomputes the rectangle, and OnDragEnd passes
 * it to CreateHotspot before OnDragFinished empties it. Feedback, status text and selection box
 * work from the same rectangle. A derived tool changes the result by overriding CreateHotspot and
 * DrawShape, which should describe the same shape.
 */
#include "tools/web/ImageMapRectMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/selection/SelectionBox.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Q2DCurve.h>
#include <QuarnGDI/contexts/ScreenRC.h>

IMPLEMENT_DYNCREATE(CImageMapRectMt, CBaseMt)

void CImageMapRectMt::HitTest(UINT, const CPoint& layout)
{
    m_nHitCode = HitNothing;
    if (m_pView == nullptr)
        return;
    // A negative spread index, as for a point on no spread, becomes 0.
    m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(layout));
    CPoint point = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(point);
    // The empty rectangle at the pointer gives SetupSelectionBox a position to report before a
    // drag begins.
    m_rect = CRect(point, point);
    m_pView->UpdateMouseFeedback(0x12);
}

void CImageMapRectMt::OnPress(UINT flags, const CPoint& layout) { BeginDrag(HitRectDrag, flags, layout); }

void CImageMapRectMt::OnDragStart()
{
    if (m_pView == nullptr)
        return;
    m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(m_ptDragStart));
    CPoint start = m_ptDragStart;
    GetLayoutToSpread(m_nSpread).ApplyTo(start);
    if (CViewSnapper* pSnapper = m_pView->GetSnapper()) {
        pSnapper->SnapPosition(start, m_nSpread, 0);
        // The anchor is the snapped start, in spread units, so that ConstrainAspect later measures
        // from the point where the rectangle really begins.
        pSnapper->SetAnchorAndRatio(start, 0, 0);
    }
    m_rect = CRect(start, start);
}

// Each update starts again from the raw drag points, so snapping never builds on an earlier
// snapped result. The order matters: the pointer is snapped, then constrained, and the rectangle
// is normalised before its edges are clamped.
void CImageMapRectMt::OnDragUpdate(UINT flags)
{
    if (m_pView == nullptr)
        return;
    const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
    CPoint start = m_ptDragStart, current = m_ptDragCurrent;
    toSpread.ApplyTo(start);
    toSpread.ApplyTo(current);
    CViewSnapper* pSnapper = m_pView->GetSnapper();
    if (pSnapper != nullptr) {
        pSnapper->SnapPosition(start, m_nSpread, 0);
        pSnapper->SnapPosition(current, m_nSpread, 0);
        pSnapper->ConstrainAspect(current, flags);
    }
    CRect rect(start, current);
    rect.NormalizeRect();
    if (pSnapper != nullptr)
        pSnapper->ClampToNeighbours(rect, m_nSpread);
    // A flat rectangle is widened by one unit: left and right both at 500 become 500 and 501. The
    // shape thus keeps an area even for a straight drag.
    if (rect.Width() == 0)
        rect.right = rect.left + 1;
    if (rect.Height() == 0)
        rect.bottom = rect.top + 1;
    m_rect = rect;
}

void CImageMapRectMt::OnDragEnd(UINT)
{
    if (IsOverSmallDragRect())
        return;
    CreateHotspot(m_nSpread, m_rect);
}

bool CImageMapRectMt::OnDragFinished()
{
    if (m_pView != nullptr && m_pView->GetSnapper() != nullptr)
        m_pView->GetSnapper()->ClearAxis();
    m_rect.SetRectEmpty();
    return CImageMapMt::OnDragFinished();
}

void CImageMapRectMt::CreateHotspot(int spread, const CRect& rect)
{
    Q2DCurve curve;
    curve.AddRect(rect);
    AddHotspot(spread, curve);
}

// With the null brush that DrawFeedback selects, this draws an outline and leaves the inside
// alone.
void CImageMapRectMt::DrawShape(CDC& dc, const CRect& rect) { dc.Rectangle(rect); }

void CImageMapRectMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr || !m_bDragging)
        return;
    // The corners go from spread to layout units and then to window pixels, the reverse of the way
    // the mouse points came in.
    CPoint corners[2] = { m_rect.TopLeft(), m_rect.BottomRight() };
    const Q2DLtGeneral toLayout = GetSpreadToLayout(m_nSpread);
    toLayout.ApplyTo(corners[0]);
    toLayout.ApplyTo(corners[1]);
    const CRect window = LayoutToWindowRect(CRect(corners[0], corners[1]));
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Drawing the same outline twice in this mode restores the pixels, so one routine both shows
    // and erases it and the last parameter isn't needed.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    DrawShape(dc, window);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CImageMapRectMt::LoadCursorId(UINT id, HCURSOR& cursor) const
{
    // Without an application object or the cursor resource, the system cross is used, so callers
    // are told true in either case.
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(id) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CImageMapRectMt::GetCursor(HCURSOR& cursor) { return LoadCursorId(451, cursor); }

bool CImageMapRectMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (!m_bDragging) {
        text = LoadToolText(IDS_WEB_RECT_HINT);
        return true;
    }
    FormatUnits(text, LoadToolText(IDS_WEB_RECT_DRAGGING), &box.m_box);
    return true;
}

bool CImageMapRectMt::SetupSelectionBox(CSelectionBox& box)
{
    box.InitRectAndTransform(m_nSpread, m_rect, Q2DLtGeneral(), 0);
    return true;
}

/*
 * Collects the corners of a polygon through one long drag that continues from click to click, then
 * adds it as a hotspot. The last entry of the point list follows the pointer and the ones before
 * it are fixed. A click fixes the moving point by appending a copy, and the hit code, read through
 * IsClickDrag, tells whether clicking goes on. Points stay in layout units until the end of the
 * drag turns them into spread units.
 */
#include "tools/web/ImageMapPolygonMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/selection/SelectionBox.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <Q2DCurve.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <vector>

IMPLEMENT_DYNCREATE(CImageMapPolygonMt, CBaseMt)

void CImageMapPolygonMt::HitTest(UINT, const CPoint& layout)
{
    m_nHitCode = HitNothing;
    if (m_pView == nullptr)
        return;
    m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(layout));
    m_pView->UpdateMouseFeedback(0x12);
}

void CImageMapPolygonMt::OnPress(UINT flags, const CPoint& layout) { BeginDrag(HitRectDrag, flags, layout); }

void CImageMapPolygonMt::OnDragStart()
{
    if (m_pView != nullptr)
        m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(m_ptDragStart));
    // Two equal points are needed from the start: the first is the fixed corner, the second the
    // one OnDragUpdate overwrites.
    m_points.RemoveAll();
    m_points.Add(m_ptDragStart);
    m_points.Add(m_ptDragStart);
}

void CImageMapPolygonMt::OnDragUpdate(UINT)
{
    if (m_points.GetSize() > 0)
        m_points[m_points.GetSize() - 1] = m_ptDragCurrent;
}

// With A, B in the list, a click gives A, B, B and the next move A, B, C. A click there gives A,
// B, C, C, and another without moving finds the last two equal and ends the clicking.
void CImageMapPolygonMt::OnDragClick(UINT)
{
    const INT_PTR count = m_points.GetSize();
    if (count < 2)
        return;
    // A second click on the same place closes the polygon.
    if (m_points[count - 1] == m_points[count - 2])
        m_nHitCode = HitNothing;
    else
        m_points.Add(m_points[count - 1]);
}

void CImageMapPolygonMt::OnLButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // Windows reports the second press of a double click as its own message, so during a drag it
    // is passed on as an ordinary press to count as a click.
    if (m_bDragging)
        OnLButtonDown(pView, flags, window);
    else
        CImageMapMt::OnLButtonDblClk(pView, flags, window);
}

void CImageMapPolygonMt::OnDragEnd(UINT)
{
    // The repeated last point of a closing click is no corner.
    Q2DArrayPoint corners;
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i)
        if (corners.GetSize() == 0 || corners[corners.GetSize() - 1] != m_points[i])
            corners.Add(m_points[i]);
    // A, B, C, C leaves three corners and makes a hotspot; A, B, B leaves two, which enclose no
    // area, and is dropped.
    if (corners.GetSize() < 3)
        return;
    Q2DCurve curve;
    curve.AddPolyline(corners);
    curve.Transform(GetLayoutToSpread(m_nSpread));
    curve.AddClose();
    AddHotspot(m_nSpread, curve);
}

bool CImageMapPolygonMt::OnDragFinished()
{
    m_points.RemoveAll();
    return CImageMapMt::OnDragFinished();
}

void CImageMapPolygonMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    const INT_PTR count = m_points.GetSize();
    if (hdc == nullptr || pView == nullptr || count < 2)
        return;
    std::vector<POINT> window;
    // A single side is drawn once and not closed. The way back over the same pixels would wipe it
    // out under the inverting pen mode.
    const bool line = count == 2 || (count == 3 && m_points[2] == m_points[1]);
    for (INT_PTR i = 0; i < (line ? 2 : count); ++i)
        window.push_back(pView->LayoutToWindow(m_points[i]));
    if (!line)
        window.push_back(window.front());
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Polyline(window.data(), static_cast<int>(window.size()));
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CImageMapPolygonMt::GetCursor(HCURSOR& cursor)
{
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(453) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CImageMapPolygonMt::GetStatusText(CString& text, CSelectionBox&)
{
    text = LoadToolText(m_bDragging ? IDS_WEB_POLYGON_DRAGGING : IDS_WEB_POLYGON_HINT);
    return true;
}

bool CImageMapPolygonMt::SetupSelectionBox(CSelectionBox& box)
{
    // A transform may swap the order of the corners, hence the normalising. When no drag is on, an
    // empty rectangle at the pointer stands in.
    CRect rect;
    if (m_bDragging && m_points.GetSize() > 0) {
        rect = m_points.GetBBox();
        CPoint corners[2] = { rect.TopLeft(), rect.BottomRight() };
        GetLayoutToSpread(m_nSpread).ApplyTo(corners[0]);
        GetLayoutToSpread(m_nSpread).ApplyTo(corners[1]);
        rect = CRect(corners[0], corners[1]);
        rect.NormalizeRect();
    } else {
        CPoint at = GetCursorLayout();
        GetLayoutToSpread(m_nSpread).ApplyTo(at);
        rect = CRect(at, at);
    }
    box.InitRectAndTransform(m_nSpread, rect, Q2DLtGeneral(), 0);
    return true;
}

/*
 * Drags out a rectangle whose edges snap to the web layer's slice grid and adds it to the document
 * as an image slice. A press rebuilds the grid, moves snap against it, and the end of the drag
 * creates the object and asks for a repaint. The tool derives straight from CBaseMt but borrows
 * the hotspot tools' static helpers to show and hide the web layer. The rectangle is kept in
 * spread units, and a spread index of -1 means that no spread is chosen.
 */
#include "tools/web/ImageSliceMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ImageSliceDo.h"
#include "model/selection/SelectionBox.h"
#include "model/undo/ObjectPlacing.h"
#include "model/units/Measure.h"
#include "model/web/WebLayer.h"
#include "tools/ToolText.h"
#include "tools/web/ImageMapMt.h"
#include "view/VectrineView.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/contexts/ScreenRC.h>

IMPLEMENT_DYNCREATE(CImageSliceMt, CBaseMt)

void CImageSliceMt::Activate(CVectrineView* pView)
{
    CBaseMt::Activate(pView);
    if (pView == nullptr)
        return;
    m_nSpread = pView->GetCurrentSpreadIndex();
    CImageMapMt::ShowWebLayer(pView, m_nSpread);
}

void CImageSliceMt::Deactivate(CVectrineView* pView)
{
    CBaseMt::Deactivate(pView);
    CImageMapMt::HideWebLayer(pView, m_pDoc, m_nSpread);
    // Back to the unset state, which OnPress, OnDragUpdate and DrawFeedback test for before they
    // use the index.
    m_nSpread = -1;
}

void CImageSliceMt::HitTest(UINT, const CPoint& layout)
{
    m_nHitCode = HitNothing;
    if (m_pView == nullptr)
        return;
    m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(layout));
    CPoint point = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(point);
    m_rect = CRect(point, point);
    m_pView->UpdateMouseFeedback(0x12);
}

// The spread is the one the last HitTest stored. The rebuild has to come before the drag begins,
// since the moves only read the grid through SnapRect.
void CImageSliceMt::OnPress(UINT flags, const CPoint& layout)
{
    // The grid the edges snap to, from the slices there are now.
    CSpread* pSpread = m_pDoc != nullptr && m_nSpread >= 0 ? m_pDoc->GetSpread(m_nSpread) : nullptr;
    if (CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr)
        pWeb->RebuildSlices();
    BeginDrag(HitNothing, flags, layout);
}

void CImageSliceMt::OnDragUpdate(UINT)
{
    if (m_pDoc == nullptr || m_nSpread < 0)
        return;
    const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
    CPoint start = m_ptDragStart, current = m_ptDragCurrent;
    toSpread.ApplyTo(start);
    toSpread.ApplyTo(current);
    CRect rect(start, current);
    // Dragging from (300, 200) back to (100, 50) gives left 100, top 50, right 300, bottom 200, so
    // SnapRect receives the edges in order whatever the direction.
    rect.NormalizeRect();
    // The edges take those of the other slices and of the spread nearby.
    CSpread* pSpread = m_pDoc->GetSpread(m_nSpread);
    // Without a web layer the rectangle follows the pointer unsnapped.
    if (CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr)
        pWeb->SnapRect(rect, nullptr);
    m_rect = rect;
}

// The active document is preferred and the tool's own serves when there is none. The spread is
// looked up in that same document, so object and repaint go to one place.
void CImageSliceMt::OnDragEnd(UINT)
{
    if (IsOverSmallDragRect() || m_pDoc == nullptr)
        return;
    CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc() != nullptr ? CVectrineDoc::GetActiveDoc() : m_pDoc;
    CSpread* pSpread = pDoc->GetSpread(m_nSpread);
    if (pSpread == nullptr)
        return;
    Kernel::CPtr<CImageSliceDo> slice(new CImageSliceDo(m_rect));
    // The group encloses both the new object and the repaint hint, and the early returns lie
    // before it so that it is never left open.
    pDoc->OpenCmdGroup();
    AddNewObject(pDoc, slice.Get(), m_nSpread, LoadToolText(IDS_WEB_CREATE_SLICE));
    CRect area = pSpread->GetBounds();
    // A slice may reach beyond the spread: with the spread ending at 1000 and the slice at 1200,
    // the repainted area runs to 1200.
    area.UnionRect(area, slice->GetBoundsRect(2));
    CSpreadRect changed(m_nSpread, area);
    pDoc->BroadcastHint(DocHint::InvalidateArea, &changed);
    pDoc->CloseCmdGroup();
}

void CImageSliceMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr || !m_bDragging || m_nSpread < 0)
        return;
    CPoint corners[2] = { m_rect.TopLeft(), m_rect.BottomRight() };
    const Q2DLtGeneral toLayout = GetSpreadToLayout(m_nSpread);
    toLayout.ApplyTo(corners[0]);
    toLayout.ApplyTo(corners[1]);
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // This mode undoes itself when the same rectangle is drawn again, so showing and erasing share
    // the code.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Rectangle(LayoutToWindowRect(CRect(corners[0], corners[1])));
    dc.SetROP2(oldRop);
    // The old brush and pen go back before the local pen is destroyed, as GDI can't delete a pen
    // that is still selected.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CImageSliceMt::GetCursor(HCURSOR& cursor)
{
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(454) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CImageSliceMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (!m_bDragging) {
        text = LoadToolText(IDS_WEB_SLICE_HINT);
        return true;
    }
    FormatUnits(text, LoadToolText(IDS_WEB_SLICE_DRAGGING), &box.m_box);
    return true;
}

bool CImageSliceMt::SetupSelectionBox(CSelectionBox& box)
{
    // The rectangle isn't cleared after a drag, so the box reports the last slice until the next
    // HitTest.
    box.InitRectAndTransform(m_nSpread, m_rect, Q2DLtGeneral(), 0);
    return true;
}

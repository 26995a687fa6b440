/*
 * Provides what node drags share: an anchor, the snapped offset from it, a cursor reflecting the
 * last snap, and curve outlines in the tool's handle colour. SetAnchor has to run before
 * SnapDelta, which measures from the anchor, and UpdateSnapCursor reads the result that snapping
 * left in the view's snapper.
 */
#include "tools/line/CurveNodeMtDragHelper.h"

#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "tools/line/CurveNodeMt.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

CCurveNodeMtDragHelper::CCurveNodeMtDragHelper(CCurveNodeMt* pTool)
    : m_pDoc(pTool->GetDocument()),
      m_pSelection(pTool->GetView() != nullptr ? pTool->GetView()->GetSelection() : nullptr),
      m_pTool(pTool)
{
    m_bHelpfulCursors = CPreferences::View().IsHelpfulCursors();
    m_nCursorId = m_bHelpfulCursors ? 212 : 238;
}

int CCurveNodeMtDragHelper::GetSpread() const
{
    const int index = m_pSelection != nullptr ? m_pSelection->GetSpreadIndex() : -1;
    return index < 0 ? 0 : index;
}

void CCurveNodeMtDragHelper::SetAnchor(const CPoint& spreadPoint)
{
    m_anchor = spreadPoint;
    CVectrineView* pView = m_pTool->GetView();
    if (pView != nullptr && pView->GetSnapper() != nullptr)
        pView->GetSnapper()->SetAnchor(spreadPoint);
}

CSize CCurveNodeMtDragHelper::SnapDelta(UINT flags, const CSize& move)
{
    // The resulting position is snapped, not the offset. Anchor (100,100) and move (18,3) give
    // (118,103); if that snaps to (120,100), the returned offset is (20,0). Without a snapper the
    // move comes back unchanged.
    CPoint point = m_anchor + move;
    CVectrineView* pView = m_pTool->GetView();
    if (CViewSnapper* pSnapper = pView != nullptr ? pView->GetSnapper() : nullptr) {
        pSnapper->SnapPosition(point, GetSpread(), 0);
        // The clamp works on a rectangle, so the point travels as one of zero size and is read
        // back from its top left.
        CRect at(point, point);
        pSnapper->ClampPointToNeighbours(at, GetSpread());
        point = at.TopLeft();
        // The axis constraint comes last, so it acts on the snapped and clamped position.
        pSnapper->ConstrainToAxis(point, flags);
    }
    return point - m_anchor;
}

bool CCurveNodeMtDragHelper::UpdateSnapCursor()
{
    const int before = m_nCursorId;
    m_nCursorId = 238;
    CVectrineView* pView = m_pTool->GetView();
    if (m_bHelpfulCursors && pView != nullptr && pView->GetSnapper() != nullptr) {
        const int snap = pView->GetSnapper()->GetLastSnap();
        m_nCursorId = snap == 1 ? 207 : (snap == 2 ? 208 : 206);
    }
    // True tells the caller that the cursor id changed and needs refreshing.
    return m_nCursorId != before;
}

void CCurveNodeMtDragHelper::ClearAxis()
{
    CVectrineView* pView = m_pTool->GetView();
    if (pView != nullptr && pView->GetSnapper() != nullptr)
        pView->GetSnapper()->ClearAxis();
}

CPoint CCurveNodeMtDragHelper::ToWindow(const CPoint& spreadPoint, const Q2DLtGeneral& spreadToLayout) const
{
    CPoint point = spreadPoint;
    spreadToLayout.ApplyTo(point);
    CVectrineView* pView = m_pTool->GetView();
    return pView != nullptr ? pView->LayoutToWindow(point) : point;
}

void CCurveNodeMtDragHelper::DrawCurve(CDC& dc, const Q2DCurve& curve, const Q2DLtGeneral& spreadToLayout,
                                       int penStyle) const
{
    Q2DArrayPoint flat;
    curve.Expand(flat, 64);
    if (flat.GetSize() < 2)
        return;
    for (INT_PTR i = 0; i < flat.GetSize(); ++i)
        flat[i] = ToWindow(flat[i], spreadToLayout);
    CPen pen(penStyle, 1, m_pTool->GetHandleColour());
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Drawing an unchanged outline a second time in this mode erases it.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Polyline(flat.GetData(), static_cast<int>(flat.GetSize()));
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

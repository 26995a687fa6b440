// CCurveNodeMtDragHelper: one drag of the curve node tool, chosen at the
// press: a node marquee, a node mover, a control-point mover or a segment
// bender. It snaps the drag's offset, keeps private copies of the pieces
// it changes for the feedback, and on release changes the real curves in
// one "Edit Curve" step.
#pragma once

#include "model/selection/NodeRef.h"

#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <afxwin.h>

class CCurveNodeMt;
class CSelection;
class CVectrineDoc;

class CCurveNodeMtDragHelper
{
public:
    explicit CCurveNodeMtDragHelper(CCurveNodeMt* pTool);
    virtual ~CCurveNodeMtDragHelper() = default;
    CCurveNodeMtDragHelper(const CCurveNodeMtDragHelper&) = delete;
    CCurveNodeMtDragHelper& operator=(const CCurveNodeMtDragHelper&) = delete;

    // The drag rectangle runs from the press to the current point (layout).
    virtual bool OnDragUpdate(UINT flags, const CRect& drag, const Q2DLtGeneral& layoutToSpread) = 0;
    virtual void OnDragEnd(UINT flags) = 0;
    virtual void Draw(CDC& dc, const CRect& drag, const Q2DLtGeneral& spreadToLayout) = 0;
    virtual bool IsMarked(const NodeRef&) const { return false; }
    virtual int GetCursorId() const { return m_nCursorId; }
    virtual UINT GetHint() const = 0;
    virtual bool IsClick() const { return false; }

protected:
    // The snapped offset of a drag: the anchor plus the move lands on the
    // grid, not the move itself. Shift keeps one axis.
    CSize SnapDelta(UINT flags, const CSize& move);
    void SetAnchor(const CPoint& spreadPoint);
    bool UpdateSnapCursor();
    void ClearAxis();
    // Spread points to window pixels, and curves drawn flattened.
    CPoint ToWindow(const CPoint& spreadPoint, const Q2DLtGeneral& spreadToLayout) const;
    void DrawCurve(CDC& dc, const Q2DCurve& curve, const Q2DLtGeneral& spreadToLayout, int penStyle) const;
    int GetSpread() const;

    CVectrineDoc* m_pDoc;
    CSelection* m_pSelection;
    CCurveNodeMt* m_pTool;
    int m_nCursorId;
    bool m_bHelpfulCursors;
    CPoint m_anchor { 0, 0 };
};

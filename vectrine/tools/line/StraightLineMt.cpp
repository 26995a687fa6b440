/*
 * Turns a drag into one straight segment. The hit code in force when the drag starts decides its
 * course: a pan goes to CLineMt throughout, the new-line codes end in NewLine and the extend codes
 * in AppendLine. OnDragStart sets both stroke points and the snapper's angle axis, OnDragUpdate
 * moves the end point, and OnDragFinished clears the axis. The stroke points are kept in spread
 * coordinates and converted for drawing.
 */
#include "tools/line/StraightLineMt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/ObjectPlacing.h"
#include "model/units/Measure.h"
#include "tools/line/CurvesChanged.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <cmath>

IMPLEMENT_DYNCREATE(CStraightLineMt, CLineMt)

void CStraightLineMt::Deactivate(CVectrineView* pView)
{
    // Cleared ahead of the base class, so that its deactivation finds no line in hand.
    m_nHitCode = HitNothing;
    m_target = nullptr;
    CLineMt::Deactivate(pView);
}

void CStraightLineMt::OnDragStart()
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragStart();
        return;
    }
    m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragStart);
    CPoint start = ToSpread(m_ptDragStart, m_nSpread);
    const Q2DCurve* pCurve = GetTargetCurve();
    CViewSnapper* pSnapper = m_pView->GetSnapper();
    // An extension starts exactly on the line's end node, without snapping, so that the new
    // segment meets the line. Other strokes start at the snapped point.
    if ((m_nHitCode == HitExtendStart || m_nHitCode == HitExtendEnd) && pCurve != nullptr && pCurve->GetPointCount() > 0)
        start = pCurve->GetPoint(m_nHitCode == HitExtendStart ? 0 : pCurve->GetPointCount() - 1);
    else if (pSnapper != nullptr)
        pSnapper->SnapPosition(start, m_nSpread, 0);
    // Angles are taken from the start against an axis through a point 1000 units to its right.
    if (pSnapper != nullptr)
        pSnapper->SetAngleSnap(start, start + CSize(1000, 0), 0, 1500);
    // Both ends start equal, so a drag that goes nowhere has no length and OnDragEnd drops it.
    m_ptStrokeStart = m_ptStrokeEnd = start;
    m_nAngle = 0;
}

void CStraightLineMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragUpdate(flags);
        return;
    }
    CPoint point = ToSpread(m_ptDragCurrent, m_nSpread);
    // Without a snapper the end follows the raw pointer and the angle stays at the 0 set by
    // OnDragStart.
    if (CViewSnapper* pSnapper = m_pView->GetSnapper()) {
        pSnapper->SnapPosition(point, m_nSpread, 0);
        m_nAngle = pSnapper->SnapAngle(point, flags);
    }
    m_ptStrokeEnd = point;
    m_pView->UpdateMouseFeedback(3);
}

void CStraightLineMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragEnd(flags);
        return;
    }
    if (m_ptStrokeStart == m_ptStrokeEnd)
        return;
    if (m_nHitCode == HitNewLine || m_nHitCode == HitNewBrushLine)
        NewLine();
    else if (m_nHitCode == HitExtendStart || m_nHitCode == HitExtendEnd)
        AppendLine();
}

bool CStraightLineMt::OnDragFinished()
{
    // Undoes the axis set in OnDragStart; a pan set none.
    if (m_nHitCode != HitPan && m_pView != nullptr && m_pView->GetSnapper() != nullptr)
        m_pView->GetSnapper()->ClearAxis();
    return CLineMt::OnDragFinished();
}

void CStraightLineMt::NewLine()
{
    Q2DCurve curve;
    curve.StartCurve(m_ptStrokeStart);
    curve.AddLine(m_ptStrokeEnd);
    // A result of zero or more is the index of the target's curve that takes the line in; a
    // negative one leads to a new object.
    const int join = FindJoinCurve(curve);
    if (join >= 0 && m_target != nullptr) {
        static const CResourceString insertLine(IDS_UNDO_INSERT_LINE);
        CDocEditScope scope(*m_pDoc, &insertLine.Get());
        Q2DPolyCurve* pCurves = m_target->BeginCurveEdit();
        JoinStroke(*pCurves->GetAt(join), curve);
        CurvesChanged(m_pDoc, m_target.Get());
        return;
    }
    // The object is finished and given its defaults before it enters the document, so it is added
    // complete.
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
    object->EndCurveEdit();
    ApplyDefaults(object.Get(), false);
    static const CResourceString createLine(IDS_UNDO_CREATE_LINE);
    AddNewObject(m_pDoc, object.Get(), m_nSpread, createLine.Get());
    // The new line becomes the target, where AppendLine looks for the line to extend.
    m_target = object.Get();
}

void CStraightLineMt::AppendLine()
{
    if (m_target == nullptr)
        return;
    // Kept outside the block so that the tool change below is sent after the edit scope has ended.
    bool closed = false;
    {
        static const CResourceString appendLine(IDS_UNDO_APPEND_LINE);
        CDocEditScope scope(*m_pDoc, &appendLine.Get());
        Q2DPolyCurve* pCurves = m_target->BeginCurveEdit();
        if (pCurves != nullptr && pCurves->GetSize() > 0) {
            Q2DCurve& curve = *pCurves->GetAt(0);
            // Ending on the line's other end closes the curve instead of laying a second node on
            // top of that one.
            if (IsOnOtherEnd(m_nHitCode)) {
                curve.AddClose();
            } else if (m_nHitCode == HitExtendStart) {
                // A new first node: the line runs from it to the old start.
                Q2DCurve start;
                start.StartCurve(m_ptStrokeEnd);
                curve.InsertPoints(0, start);
                // The old first node now sits at index 1 behind the new one. Its point role is
                // rewritten for that place, while the bits under Q2DNK_MASK are kept.
                curve.SetType(1, WORD(Q2DPR_ONCURVE | (curve.GetType(1) & Q2DNK_MASK)));
            } else {
                curve.AddLine(m_ptStrokeEnd);
            }
            closed = curve.IsClosed() != FALSE;
        }
        CurvesChanged(m_pDoc, m_target.Get());
    }
    if (closed)
        SendCommand(ID_TOOL_NEXT);
}

void CStraightLineMt::DrawStroke(CDC& dc)
{
    if (m_nHitCode == HitPan)
        return;
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // In this mode a second pass over the same line restores the pixels, so one routine can both
    // show and remove the stroke.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    const CPoint a = ToWindow(m_ptStrokeStart, m_nSpread), b = ToWindow(m_ptStrokeEnd, m_nSpread);
    dc.MoveTo(a);
    dc.LineTo(b);
    dc.SetROP2(oldRop);
    // The old objects go back before the local pen is destroyed, since GDI does not delete a pen
    // that is still selected.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

int CStraightLineMt::MapCursor(int id) const
{
    switch (id) {
    case 162:
        return 149;
    case 163:
        return 151;
    case 270:
        return 435;
    // Listed so that it passes unchanged; ids without a case become 150.
    case 439:
        return 439;
    default:
        return 150;
    }
}

bool CStraightLineMt::GetStatusText(CString& text, CSelectionBox&)
{
    switch (m_nHitCode) {
    case HitNewLine:
    case HitExtendStart:
    case HitExtendEnd:
    case HitNewBrushLine: {
        const CPoint ruler = ToLayout(m_ptStrokeStart, m_nSpread);
        // Measured between the spread points: (0, 0) to (300, 400) gives 500.
        const double length = std::hypot(double(m_ptStrokeEnd.x - m_ptStrokeStart.x),
                                         double(m_ptStrokeEnd.y - m_ptStrokeStart.y));
        static const CResourceString format(IDS_STRAIGHT_DRAGGING);
        FormatUnits(text, format.Get(), static_cast<const POINT*>(&ruler), static_cast<int32_t>(std::lround(length)), 8,
                    static_cast<int>(m_nAngle));
        return true;
    }
    // Other hit codes, a pan among them, show the general hint.
    default: {
        static const CResourceString hint(IDS_STRAIGHT_HINT);
        text = hint.Get();
        return true;
    }
    }
}

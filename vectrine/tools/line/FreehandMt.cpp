/*
 * Turns a hand-drawn stroke into a fitted curve. During the drag, points gather in spread units
 * and are drawn by inverting pixels; the release cleans and fits them, then creates a line, joins
 * the stroke into an existing curve or extends the target at one end. The stroke's points, its
 * mode and, for a join or an extension, a clone of the object from before the edit are kept, so
 * that a new smoothness setting can fit the last stroke again while its object is still the
 * target. Pan drags go to the base class.
 */
#include "tools/line/FreehandMt.h"

#include "Vectrine/LineToolsRes.h"
#include "model/document/DocHint.h"
#include "model/settings/Preferences.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/ObjectPlacing.h"
#include "tools/line/CurveFitting.h"
#include "tools/line/StrokeJoin.h"
#include "tools/line/CurvesChanged.h"
#include "model/selection/Selection.h"
#include "model/document/SpreadRect.h"
#include "app/MainFrame.h"
#include "view/VectrineView.h"

#include <Q2DGeometry.h>
#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <cmath>
#include <memory>

IMPLEMENT_DYNAMIC(CFreehandMt, CLineMt)

BEGIN_MESSAGE_MAP(CFreehandMt, CLineMt)
    ON_UPDATE_COMMAND_UI(IDC_FREEHAND_SMOOTHNESS, &CFreehandMt::OnUpdateSmoothness)
    ON_CONTROL(QUI_SES_SLIDER, IDC_FREEHAND_SMOOTHNESS, &CFreehandMt::OnSmoothnessSlider)
    ON_CONTROL(QUI_SES_SPIN, IDC_FREEHAND_SMOOTHNESS, &CFreehandMt::OnSmoothnessSlider)
    ON_CONTROL(QUI_SES_EDIT, IDC_FREEHAND_SMOOTHNESS, &CFreehandMt::OnSmoothnessSlider)
END_MESSAGE_MAP()

QUISpinEditSlider* CFreehandMt::FindSlider(UINT id) const
{
    // The main frame's context bar keeps its sliders, floating or docked.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (QUISpinEditSlider* pSlider = pFrame->GetContextSlider(id))
            return pSlider;
    CWnd* pMain = m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr ? m_pView->GetTopLevelParent() : nullptr;
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
        return nullptr;
    return dynamic_cast<QUISpinEditSlider*>(pMain->GetDescendantWindow(static_cast<int>(id), FALSE));
}

void CFreehandMt::OnUpdateSmoothness(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    // What the user is typing is left alone.
    if (pSlider == nullptr || pSlider->HasEditFocus())
        return;
    pSlider->SetValue(CPreferences::Tools().GetFreehandSmoothness());
}

void CFreehandMt::OnSmoothnessSlider()
{
    // The handler gets no value, so it is read back from the control. The qualified call runs this
    // class's version even where a derived tool overrides the method.
    if (const QUISpinEditSlider* pSlider = FindSlider(IDC_FREEHAND_SMOOTHNESS))
        CFreehandMt::OnSmoothnessChanged(pSlider->GetValue());
}

void CFreehandMt::Activate(CVectrineView* pView)
{
    CLineMt::Activate(pView);
    m_bActive = true;
    m_bStraight = m_bCorners = false;
}

void CFreehandMt::Deactivate(CVectrineView* pView)
{
    // Without a target RefitLastStroke returns at once, so a later change of the smoothness does
    // not alter the old stroke.
    m_target = nullptr;
    m_bActive = false;
    m_bStraight = m_bCorners = false;
    HideFeedback(pView);
    CLineMt::Deactivate(pView);
}

void CFreehandMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // Another tool changed the last stroke's object: it is not fitted again.
    if (!m_bActive && (hint & DocHint::EndEdit) != 0 && m_lastObject != nullptr && pView != nullptr) {
        // The test above does not tell which object changed, so the selection stands in for it.
        // Emptying m_kept is enough, since a refit needs two kept points.
        CSelection* pSelection = pView->GetSelection();
        if (pSelection != nullptr && pSelection->IndexOf(m_lastObject.Get()) >= 0)
            m_kept.RemoveAll();
    }
    CLineMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

void CFreehandMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    // Ctrl gives straight segments during a drag, except with a brush. m_bCorners stays set after
    // Ctrl is let go, so that the fit still knows that the stroke had straight parts.
    m_bStraight = (key == VK_CONTROL || IsCtrlDown()) && m_bDragging && !IsBrushTool();
    m_bCorners = m_bCorners || m_bStraight;
    CLineMt::OnKeyDown(pView, key, repeat, flags);
}

void CFreehandMt::OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key == VK_CONTROL || !IsCtrlDown())
        m_bStraight = false;
    CLineMt::OnKeyUp(pView, key, repeat, flags);
}

void CFreehandMt::RecordSample()
{
    CPenTablet& tablet = CPenTablet::Instance();
    tablet.ReadPackets();
    if (!tablet.IsActive())
        return;
    m_samples.push_back(tablet.GetCurrentSample());
}

void CFreehandMt::OnDragStart()
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragStart();
        return;
    }
    // The whole stroke uses the spread of the press, so a pointer that crosses to another spread
    // does not change the coordinate system.
    m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragStart);
    m_bStraight = m_bCorners = false;
    m_points.RemoveAll();
    m_kept.RemoveAll();
    CPoint start = ToSpread(m_ptDragStart, m_nSpread);
    const Q2DCurve* pCurve = GetTargetCurve();
    // An extension starts on the curve's exact end, not at the press a little beside it. Append
    // relies on this when it leaves out the stroke's first point.
    if ((m_nHitCode == HitExtendStart || m_nHitCode == HitExtendEnd) && pCurve != nullptr && !pCurve->IsEmpty())
        start = pCurve->GetPoint(m_nHitCode == HitExtendStart ? 0 : pCurve->GetPointCount() - 1);
    m_bounds = CRect(start, start);
    m_ptStrokeStart = m_ptStrokeEnd = start;
    m_points.Add(start);
    m_samples.clear();
    CPenTablet& tablet = CPenTablet::Instance();
    tablet.ReadPackets();
    m_bPenPressure = false;
    if (tablet.IsActive()) {
        m_bPenPressure = tablet.HasPressure();
        m_samples.push_back(tablet.GetCurrentSample());
    }
}

void CFreehandMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragUpdate(flags);
        return;
    }
    const CPoint point = ToSpread(m_ptDragCurrent, m_nSpread);
    if (point == m_ptStrokeEnd)
        return;
    // During a stroke the bounds only grow, even when a straight segment drops its trailing point,
    // so they cover all that was drawn and InvalidateStroke can repaint it.
    m_bounds.left = std::min(m_bounds.left, point.x);
    m_bounds.top = std::min(m_bounds.top, point.y);
    m_bounds.right = std::max(m_bounds.right, point.x);
    m_bounds.bottom = std::max(m_bounds.bottom, point.y);
    m_ptStrokeEnd = point;
    // For points A, B, C and a new D, the line B-C is drawn again to erase it, C goes, and B-D
    // takes its place. The erasing must come before the removal, because DrawLastSegment reads the
    // last two points.
    if (m_bStraight && m_points.GetSize() > 2) {
        // The trailing point follows the pointer: one straight segment.
        DrawLastSegment();
        m_points.RemoveAt(m_points.GetSize() - 1);
        if (!m_samples.empty())
            m_samples.pop_back();
    }
    m_points.Add(point);
    RecordSample();
    DrawLastSegment();
    m_pView->UpdateMouseFeedback(3);
}

// Inverts the pixels of the last segment straight on the window, so a second call with the same
// points erases it. LineTo leaves out its end pixel, so the next segment does not invert the
// shared point back.
void CFreehandMt::DrawLastSegment()
{
    if (m_pView == nullptr || m_points.GetSize() < 2 || m_pView->GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(m_pView);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(m_target.Get()));
    CPen* pOldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(ToWindow(m_points[m_points.GetSize() - 2], m_nSpread));
    dc.LineTo(ToWindow(m_points[m_points.GetSize() - 1], m_nSpread));
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldPen);
}

void CFreehandMt::DrawStroke(CDC& dc)
{
    if (m_bInDragStep || m_nHitCode == HitPan || m_points.GetSize() < 2)
        return;
    // The points are converted at each call, so the stroke still lies right after a scroll or a
    // change of zoom.
    std::vector<POINT> window(static_cast<size_t>(m_points.GetSize()));
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i)
        window[static_cast<size_t>(i)] = ToWindow(m_points[i], m_nSpread);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(m_target.Get()));
    CPen* pOldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Polyline(window.data(), static_cast<int>(window.size()));
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldPen);
}

int CFreehandMt::GetSmoothness() const
{
    return CPreferences::Tools().GetFreehandSmoothness();
}

// Twenty window pixels in layout units, so the limit for the fit follows the zoom; 0 without a
// view.
int CFreehandMt::GetMaxSegmentLength() const { return m_pView != nullptr ? m_pView->WindowToLayoutLength(20) : 0; }

bool CFreehandMt::FitStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure, bool closed)
{
    // The fit cleans a copy, so m_points keeps the drawn points for a later refit. The pressure
    // profile is merely emptied here.
    Q2DArrayPoint points(m_points);
    Q2DGeometry::Clean(points, m_pView != nullptr ? m_pView->WindowToLayoutLength(2) : 2);
    if (pPressure != nullptr)
        pPressure->RemoveAll();
    CurveFitting::FitCurveToPoints(curve, points, closed, m_bCorners, GetSmoothness(), GetMaxSegmentLength());
    return !curve.IsEmpty();
}

bool CFreehandMt::BuildStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure)
{
    if (m_nSpread < 0)
        return false;
    // A stroke counts as a click when its box is smaller than a handle in both directions. For a
    // limit of 6, a box of 10 by 0 is a stroke and one of 5 by 5 is a click.
    const int minimum = m_pView->WindowToLayoutLength(GetHandleSize().cx);
    const CRect box = m_points.GetBBox();
    if (box.Width() >= minimum || box.Height() >= minimum) {
        // A stroke that ends near its start gets its first point as its last, exactly.
        // RefitLastStroke recognises a closed stroke by that equality.
        const bool closed = IsClose(m_ptDragStart, m_ptDragCurrent, 5);
        if (closed)
            m_points[m_points.GetSize() - 1] = m_points[0];
        if (CleansPoints()) {
            Q2DArrayPoint distinct;
            for (INT_PTR i = 0; i < m_points.GetSize(); ++i)
                if (distinct.IsEmpty() || distinct[distinct.GetSize() - 1] != m_points[i])
                    distinct.Add(m_points[i]);
            m_points.Copy(distinct);
        }
        FitStroke(curve, pPressure, closed);
        const INT_PTR nodes = curve.GetOnCurveCount();
        // An open curve needs two nodes and a closed one three. With fewer, the outputs are
        // emptied and the caller handles the release as a click.
        if (nodes > (closed ? 2 : 1))
            return true;
        curve.RemoveAll();
        if (pPressure != nullptr)
            pPressure->RemoveAll();
        return false;
    }
    // A click: whatever the drag drew goes.
    InvalidateStroke(IsBrushTool() ? GetHalfLineWidth() * 2 : 0);
    return false;
}

int CFreehandMt::GetHalfLineWidth() const
{
    if (m_pDoc == nullptr)
        return 0;
    const CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    const QuarnGDI::CLineStyle& style =
        IsBrushTool() ? defaults.GetBrushLineStyle() : defaults.GetLineStyle(CObjectDefaults::KindOther);
    // Half the width, rounded to the nearest unit: a width of 5 gives 3.
    return static_cast<int>(std::floor(style.GetWidth() / 2 + 0.5));
}

void CFreehandMt::InvalidateStroke(int inflate)
{
    if (m_pView == nullptr || m_nSpread < 0)
        return;
    CRect area = m_bounds;
    // The extra unit gives a level or upright stroke, whose bounds have no height or width, an
    // area to repaint.
    area.InflateRect(inflate + 1, inflate + 1);
    m_pView->InvalidateSpreadRect(CSpreadRect(m_nSpread, area));
}

void CFreehandMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitPan) {
        CLineMt::OnDragEnd(flags);
        return;
    }
    m_bStraight = false;
    Q2DCurve stroke;
    QuarnGDI::CPressureProfile pressure;
    const bool brush = IsBrushTool();
    if (BuildStroke(stroke, brush ? &pressure : nullptr)) {
        InvalidateStroke(GetHalfLineWidth());
        // Set before NewStroke, which changes it to HitOnTarget when the stroke joins a curve. The
        // test below then keeps the selection.
        m_nLastMode = m_nHitCode;
        if (m_nHitCode == HitNewLine || m_nHitCode == HitNewBrushLine) {
            const bool withPressure = m_nHitCode == HitNewBrushLine && !pressure.IsEmpty();
            NewStroke(stroke, withPressure ? &pressure : nullptr);
        } else if (m_nHitCode == HitExtendStart || m_nHitCode == HitExtendEnd) {
            AppendStroke(stroke);
        }
        m_kept.Copy(m_points);
        m_points.RemoveAll();
        CSelection* pSelection = m_pView->GetSelection();
        if ((m_nLastMode == HitNewLine || m_nLastMode == HitNewBrushLine) && !GetSelectOnCreate() &&
            pSelection != nullptr && pSelection->GetCount() > 0) {
            CDocChangeScope scope(*m_pDoc);
            m_pView->ClearSelection();
        }
    } else {
        m_points.RemoveAll();
        m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragCurrent);
        SelectAtPoint(flags, m_ptDragCurrent);
    }
    m_bCorners = false;
}

bool CFreehandMt::OnDragFinished()
{
    m_points.RemoveAll();
    m_samples.clear();
    // Needs m_bounds, so the repaint is asked for before the rectangle is emptied.
    InvalidateStroke(GetHalfLineWidth());
    m_bounds.SetRectEmpty();
    m_bStraight = m_bCorners = false;
    CPenTablet::Instance().Flush();
    return CLineMt::OnDragFinished();
}

void CFreehandMt::NewStroke(const Q2DCurve& stroke, const QuarnGDI::CPressureProfile* pPressure)
{
    const int join = FindJoinCurve(stroke);
    if (join >= 0 && m_target != nullptr) {
        m_nLastMode = HitOnTarget;
        // The clone has to be taken before the edit begins: a refit joins the new fit to this
        // state, not to the curve that already holds the stroke.
        m_preEdit = m_target->Clone();
        static const CResourceString insertLine(IDS_UNDO_INSERT_LINE);
        CDocEditScope scope(*m_pDoc, &insertLine.Get());
        Q2DPolyCurve* pCurves = m_target->BeginCurveEdit();
        JoinStroke(*pCurves->GetAt(join), stroke);
        CurvesChanged(m_pDoc, m_target.Get());
        m_lastObject = m_target.Get();
        return;
    }
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(stroke));
    object->EndCurveEdit();
    ApplyDefaults(object.Get(), stroke.IsClosed() != FALSE);
    if (pPressure != nullptr && IsBrushTool() && pPressure->GetNodeCount() >= 2)
        ApplyPressure(object.Get(), *pPressure);
    static const CResourceString createLine(IDS_UNDO_CREATE_LINE);
    AddNewObject(m_pDoc, object.Get(), m_nSpread, createLine.Get());
    // The new line becomes the target, so that a refit can reach it. It needs no earlier state,
    // because a refit replaces its whole curve.
    m_target = object.Get();
    m_lastObject = object.Get();
    m_preEdit = nullptr;
}

// The stroke comes by value because Reverse changes it. Its first point equals the target's end
// and is left out. At the start, with target P, Q and stroke P, X, Y, the reversed stroke is Y, X,
// P; its last point is dropped and the result is Y, X, P, Q.
void CFreehandMt::Append(Q2DCurve& target, Q2DCurve stroke, int mode, bool closeIt) const
{
    if (stroke.GetPointCount() < 2)
        return;
    if (mode == HitExtendEnd) {
        target.InsertPoints(target.GetPointCount(), stroke, 1);
    } else {
        stroke.Reverse();
        target.InsertPoints(0, stroke, 0, stroke.GetPointCount() - 1);
    }
    target.SetIsClosed(FALSE);
    if (closeIt)
        target.AddClose();
}

void CFreehandMt::AppendStroke(const Q2DCurve& stroke)
{
    if (m_target == nullptr)
        return;
    m_preEdit = m_target->Clone();
    // Worked out before the edit moves the ends, and kept so that a refit closes the curve in the
    // same way.
    m_bLastClosedEnd = IsOnOtherEnd(m_nHitCode);
    static const CResourceString appendLine(IDS_UNDO_APPEND_LINE);
    CDocEditScope scope(*m_pDoc, &appendLine.Get());
    Q2DPolyCurve* pCurves = m_target->BeginCurveEdit();
    if (pCurves != nullptr && pCurves->GetSize() > 0)
        Append(*pCurves->GetAt(0), stroke, m_nHitCode, m_bLastClosedEnd);
    m_lastObject = m_target.Get();
    CurvesChanged(m_pDoc, m_target.Get());
}

void CFreehandMt::OnSmoothnessChanged(double value)
{
    // With a setting of 42, a value of 42.4 rounds to the same number, so small slider moves cause
    // no refit.
    const int rounded = static_cast<int>(std::floor(value + 0.5));
    if (rounded == CPreferences::Tools().GetFreehandSmoothness())
        return;
    // The setting is stored first, because the refit reads it through GetSmoothness.
    CPreferences::Tools().SetFreehandSmoothness(rounded);
    RefitLastStroke();
}

void CFreehandMt::RefitLastStroke()
{
    if (m_target == nullptr || m_target.Get() != m_lastObject.Get() || m_kept.GetSize() < 2 || m_pDoc == nullptr)
        return;
    const Q2DCurve* pCurrent = GetTargetCurve();
    if (pCurrent != nullptr && pCurrent->IsClosed() && m_nLastMode == HitNewLine)
        m_kept.AddClose();
    const bool closed = m_kept[0] == m_kept[m_kept.GetSize() - 1];
    std::unique_ptr<Q2DCurve> fitted(
        CurveFitting::NewFittedCurve(m_kept, closed, false, GetSmoothness(), GetMaxSegmentLength()));
    // A fit with too few nodes leaves before the scope opens, and the object stays as it was.
    if (fitted->GetOnCurveCount() < 2)
        return;
    auto* pPreEdit = dynamic_cast<CPolyCurveDo*>(m_preEdit.Get());
    // No name: no undo step; undo still goes back to before the stroke.
    CDocEditScope scope(*m_pDoc);
    Q2DPolyCurve* pCurves = m_target->BeginCurveEdit();
    if (pCurves != nullptr && pCurves->GetSize() > 0) {
        Q2DCurve& target = *pCurves->GetAt(0);
        // Each mode repeats its edit from the state before the stroke, so repeated refits do not
        // pile up. A new line is just replaced; an extension or a join works on a copy of the old
        // curve and then overwrites the target.
        switch (m_nLastMode) {
        case HitNewLine:
        case HitNewBrushLine:
            target = *fitted;
            break;
        case HitExtendStart:
        case HitExtendEnd:
            if (pPreEdit != nullptr && pPreEdit->GetEditCurves()->GetSize() > 0) {
                Q2DCurve copy(*pPreEdit->GetEditCurves()->GetAt(0));
                Append(copy, *fitted, m_nLastMode, m_bLastClosedEnd);
                target = copy;
            }
            break;
        case HitOnTarget:
            if (pPreEdit != nullptr && pPreEdit->GetEditCurves()->GetSize() > 0) {
                Q2DCurve copy(*pPreEdit->GetEditCurves()->GetAt(0));
                // The closed state is noted before the join, so that a curve left open by it can
                // be closed again.
                const bool wasClosed = copy.IsClosed() != FALSE;
                StrokeJoin::JoinStroke(copy, *fitted, GetHitTolerance());
                if (wasClosed && !copy.IsClosed())
                    copy.AddClose();
                target = copy;
            }
            break;
        default:
            break;
        }
    }
    CurvesChanged(m_pDoc, m_target.Get());
}

bool CFreehandMt::GetStatusText(CString& text, CSelectionBox&)
{
    text.LoadString(m_bDragging ? IDS_FREEHAND_DRAGGING : IDS_FREEHAND_HINT);
    return true;
}

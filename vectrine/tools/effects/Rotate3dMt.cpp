/*
 * Turns mouse drags into the angles and perspective strength of one selected 3-D rotation object.
 * HitTest separates the slider's knob from the object, OnPress converts that into a turn or slider
 * drag, and each update gives the object pending values and collects its feedback outline. The
 * object's own values change only in OnDragEnd, as one undoable step, and only if they differ.
 * Gestures of other kinds go to the node tool base class, and Edited is asked anew in each handler
 * because the selection can change between them.
 */
#include "tools/effects/Rotate3dMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "model/settings/Preferences.h"
#include "model/undo/Undo3d.h"
#include "model/undo/UndoDoc.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CRotate3dMt, CBaseMt)

CRotate3dDo* CRotate3dMt::Edited() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CRotate3dDo*>(pSelection->GetItem(0))
                                                                 : nullptr;
}

bool CRotate3dMt::CanEdit(CSelection& selection)
{
    return selection.GetCount() == 1 && dynamic_cast<CRotate3dDo*>(selection.GetItem(0)) != nullptr;
}

// Works on whole degrees, dropping the fraction first. 44 leaves a remainder of 14 and gives 30,
// while 45 leaves 15 and gives 60. A negative remainder is below 15, so negative angles go towards
// zero: -50 gives -30.
double CRotate3dMt::SnapAngle(double degrees)
{
    const int n = static_cast<int>(degrees);  // towards zero
    const int r = n % 30;                      // with the sign of n
    return r < 15 ? n - r : n - r + 30;
}

// Lays the track along the object's upper edge, 7 window pixels above it at whatever zoom, and
// sets the knob from the object's committed perspective.
void CRotate3dMt::PlaceSlider()
{
    CRotate3dDo* pObject = Edited();
    if (pObject == nullptr || m_pView == nullptr)
        return;
    const CRect bounds = pObject->GetBoundsRect(0);
    CPoint corners[2] = { bounds.TopLeft(), bounds.BottomRight() };
    const Q2DLtGeneral toLayout = GetSpreadToLayout(m_pView->GetSelection()->GetSpreadIndex());
    toLayout.ApplyTo(corners[0]);
    toLayout.ApplyTo(corners[1]);
    // The transform may swap the corners, so the sides are sorted out again here.
    const int left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
    const int top = std::min(corners[0].y, corners[1].y) - m_pView->WindowToLayoutLength(7);
    m_slider.SetTrack(CPoint(left, top), CPoint(right, top));
    m_slider.SetValue(pObject->GetPerspective());
}

// --- the gesture ------------------------------------------------------------------------

void CRotate3dMt::HitTest(UINT flags, const CPoint& layout)
{
    CRotate3dDo* pObject = Edited();
    if (pObject == nullptr)
        return;
    // During a drag the slider holds the value being dragged; placing it again would put the knob
    // back to the committed one.
    if (!m_bDragging)
        PlaceSlider();
    const CPoint knob = m_slider.GetKnobPoint();
    // Half the knob and one pixel more, converted to layout units so that the target keeps its
    // size on screen.
    const int reach = m_pView->WindowToLayoutLength(CMtSlider::kKnob / 2 + 1);
    // The knob is tested before the base class gets its turn, so it wins where both could claim
    // the point. A locked selection offers no knob.
    if (!m_pView->GetSelection()->AnyLocked() && std::abs(knob.x - layout.x) <= reach &&
        std::abs(knob.y - layout.y) <= reach) {
        m_nHitCode = HitKnob;
        m_pView->UpdateMouseFeedback(19);
        return;
    }
    CNodeMt::HitTest(flags, layout);
}

// Hit codes from hovering become drag codes here: HitSelection starts a HitTurn, HitKnob a
// HitSlider. The later handlers look for the drag codes only.
void CRotate3dMt::OnPress(UINT flags, const CPoint& layout)
{
    CRotate3dDo* pObject = Edited();
    if (m_nHitCode == HitSelection && pObject != nullptr) {
        BeginDrag(HitTurn, flags, layout);
        return;
    }
    if (m_nHitCode == HitKnob && pObject != nullptr) {
        BeginDrag(HitSlider, flags, layout);
        return;
    }
    // Only a 3-D rotation object may be picked up by this tool.
    CBaseDoVector hits;
    if (m_pView != nullptr && m_pView->HitTestPointUntil(layout, false, hits, CHitStop()) > 0 && !hits.empty() &&
        dynamic_cast<CRotate3dDo*>(hits.front().Get()) != nullptr)
        CNodeMt::OnPress(flags, layout);
}

void CRotate3dMt::OnDragStart()
{
    CRotate3dDo* pObject = Edited();
    if (m_nHitCode != HitTurn || pObject == nullptr) {
        CNodeMt::OnDragStart();
        return;
    }
    m_anchor = m_ptDragStart;
    // All three start equal, so a turn released without movement compares as unchanged in
    // OnDragEnd.
    m_working = m_preview = m_anchorAngles = pObject->GetAngles();
    // Starting from false means that Ctrl held from the outset counts as a change at the first
    // update, which sets the anchor anew there.
    m_bCtrl = false;
}

void CRotate3dMt::OnDragUpdate(UINT flags)
{
    CRotate3dDo* pObject = Edited();
    if ((m_nHitCode != HitTurn && m_nHitCode != HitSlider) || pObject == nullptr) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    if (m_nHitCode == HitSlider) {
        m_slider.DragTo(m_ptDragCurrent);
        pObject->SetPendingPerspective(m_slider.GetValue());
    } else {
        const bool ctrl = (flags & MK_CONTROL) != 0;
        if (ctrl != m_bCtrl) {
            // The turn goes on from where it is about the other axes.
            m_bCtrl = ctrl;
            // Moving the anchor together with its angles keeps the object from jumping when Ctrl
            // is pressed or let go in mid-drag.
            m_anchor = m_ptDragCurrent;
            m_anchorAngles = m_working;
        }
        // Measured in window pixels, so a turn feels the same at each zoom: half a degree per
        // pixel. A drag 40 to the right and 20 down gives px = -40 and py = -20, which adds 20 to
        // y and 10 to x; with Ctrl, the same drag takes 10 from z.
        const CPoint a = m_pView->LayoutToWindow(m_anchor), c = m_pView->LayoutToWindow(m_ptDragCurrent);
        const double px = a.x - c.x, py = a.y - c.y;
        if (ctrl) {
            m_working.z = m_anchorAngles.z + py * 0.5;
        } else {
            m_working.x = m_anchorAngles.x - py * 0.5;
            m_working.y = m_anchorAngles.y - px * 0.5;
        }
        // Snapping touches the preview only. m_working keeps the exact angles, so letting go of
        // Shift returns to the unsnapped turn.
        m_preview = m_working;
        if ((flags & MK_SHIFT) != 0)
            m_preview = { SnapAngle(m_working.x), SnapAngle(m_working.y), SnapAngle(m_working.z) };
        pObject->SetPendingAngles(m_preview.x, m_preview.y, m_preview.z);
    }
    // Refilled after the pending values are set, and emptied first so that outlines do not pile up
    // from one update to the next.
    m_outline.DeleteAll();
    pObject->GetFeedbackOutline(&m_outline);
}

void CRotate3dMt::OnDragEnd(UINT flags)
{
    CRotate3dDo* pObject = Edited();
    if ((m_nHitCode != HitTurn && m_nHitCode != HitSlider) || pObject == nullptr || m_pDoc == nullptr) {
        CNodeMt::OnDragEnd(flags);
        return;
    }
    const CRotationVector angles = pObject->GetAngles();
    // GetAngles and GetPerspective still give the committed values here, since the drag has set
    // only pending ones. A drag that comes back to them adds no undo step.
    const bool turned = m_nHitCode == HitTurn &&
                        (angles.x != m_preview.x || angles.y != m_preview.y || angles.z != m_preview.z);
    const bool strengthened = m_nHitCode == HitSlider && pObject->GetPerspective() != m_slider.GetValue();
    if (!turned && !strengthened) {
        // Nothing committed: the object shows its own values again.
        pObject->SetPendingAngles(angles.x, angles.y, angles.z);
        pObject->SetPendingPerspective(pObject->GetPerspective());
        return;
    }
    const CString description = LoadToolText(IDS_PERSPECTIVE);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit);
    // The undo event is added before the setters run, while the selection still has its old
    // values.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndo3d(*m_pView->GetSelection()), &description);
    if (turned)
        pObject->SetAngles(m_preview);
    else
        pObject->SetPerspective(m_slider.GetValue());
    // The object now uses the custom preset: marked inside the step, so
    // that undo gives back the preset it had too.
    pObject->RememberAsDefault();
    m_pDoc->BroadcastHint(DocHint::EndEdit);
    m_pDoc->CloseCmdGroup();
}

// --- feedback ---------------------------------------------------------------------------

void CRotate3dMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // For its own drags the tool draws the outline itself; the base class draws only for the other
    // drags.
    const bool own = m_bDragging && (m_nHitCode == HitTurn || m_nHitCode == HitSlider);
    if (m_bDragging && !own)
        CNodeMt::DrawFeedback(pView, pScreen, erasing);
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (hdc == nullptr || pSelection == nullptr || Edited() == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    // Under this mode a second identical drawing removes the first, so the outline and slider must
    // be drawn the same way to erase them.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    if (own) {
        // Chains spread to layout and layout to window, so each outline point is transformed once.
        Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
        toWindow += pView->m_ltLayoutToWindow;
        CPen pen(PS_SOLID, 1, m_handleColour);
        CPen* pOldPen = dc.SelectObject(&pen);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        std::vector<POINT> ring;
        for (INT_PTR i = 0; i < m_outline.GetSize(); ++i) {
            const Q2DPolyPolygon& polygons = *m_outline.GetAt(i);
            for (INT_PTR r = 0; r < polygons.GetPolygonCount(); ++r) {
                const INT_PTR first = polygons.GetPolygonStart(r);
                const int count = polygons.GetPolygonSize(r);
                if (count == 0)
                    continue;
                // One extra slot repeats the first point; a closed outline draws it, an open one
                // leaves it out.
                ring.resize(static_cast<size_t>(count) + 1);
                for (int k = 0; k < count; ++k) {
                    CPoint at = polygons.GetPoints()[first + k];
                    toWindow.ApplyTo(at);
                    ring[static_cast<size_t>(k)] = at;
                }
                ring[static_cast<size_t>(count)] = ring[0];
                dc.Polyline(ring.data(), m_outline.IsClosed(i) ? count + 1 : count);
            }
        }
        // The pen must be out of the device context before it is destroyed at the end of this
        // block.
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    } else {
        // Outside its own drags the track follows the object's present bounds; during them the
        // knob stays where the mouse put it.
        PlaceSlider();
    }
    // The slider: its track with end ticks, and the knob.
    const CPoint start = pView->LayoutToWindow(m_slider.GetStart());
    const CPoint end = pView->LayoutToWindow(m_slider.GetEnd());
    const CPoint knob = pView->LayoutToWindow(m_slider.GetKnobPoint());
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&blue);
    dc.MoveTo(start);
    dc.LineTo(end);
    for (const CPoint& tick : { start, end }) {
        dc.MoveTo(tick.x, tick.y - CMtSlider::kEndTick);
        // LineTo leaves out its end pixel; the extra 1 makes the tick equally long on both sides
        // of the track.
        dc.LineTo(tick.x, tick.y + CMtSlider::kEndTick + 1);
    }
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&black);
    // In this drawing mode white leaves the pixels as they are, so only the knob's black border
    // shows and the track stays visible through it.
    CGdiObject* pOldBrush = dc.SelectStockObject(WHITE_BRUSH);
    const int half = CMtSlider::kKnob / 2;
    dc.Rectangle(knob.x - half, knob.y - half, knob.x + half + 1, knob.y + half + 1);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    dc.SetROP2(oldRop);
}

bool CRotate3dMt::GetCursor(HCURSOR& cursor)
{
    const bool helpful = CPreferences::View().IsHelpfulCursors();
    UINT own = 0;
    switch (m_nHitCode) {
    case HitSelection:
    case HitTurn:
        own = helpful ? 478 : 477;
        break;
    case HitKnob:
    case HitSlider:
        // Zero means no cursor of its own is loaded, and the system cross is used below.
        own = helpful ? 212 : 0;
        break;
    default:
        return CNodeMt::GetCursor(cursor);
    }
    cursor = own != 0 && AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, m_nHitCode == HitKnob || m_nHitCode == HitSlider ? IDC_CROSS : IDC_ARROW);
    return true;
}

bool CRotate3dMt::GetStatusText(CString& text, CSelectionBox& box)
{
    switch (m_nHitCode) {
    case HitSelection:
        text = LoadToolText(IDS_PERSPECTIVE_HINT);
        return true;
    case HitTurn:
        // Shows the preview, so with Shift held the text gives the snapped angles.
        text.Format(LoadToolText(IDS_PERSPECTIVE_TURNING), m_preview.x, m_preview.y, m_preview.z);
        return true;
    case HitSlider:
        text.Format(LoadToolText(IDS_PERSPECTIVE_STRENGTH), m_slider.GetValue());
        return true;
    default:
        return CNodeMt::GetStatusText(text, box);
    }
}

bool CRotate3dMt::SetupSelectionBox(CSelectionBox& box)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (!m_bDragging || m_nHitCode != HitTurn || pSelection == nullptr)
        return CNodeMt::SetupSelectionBox(box);
    pSelection->SetupSelectionBox(box, nullptr);
    // During a turn the box reports the bounds of the feedback outline, with an identity
    // transform, in place of the selection's committed bounds.
    box.SetRectAndTransform(m_outline.GetBBox(), Q2DLtGeneral());
    return true;
}

/*
 * Lets the user rotate, shear or re-centre the selection by dragging its handles. HitTest finds
 * the handle, OnPress turns it into one of three drag modes, and OnDragStart records the starting
 * state that the updates measure against. During the drag the selection stays as it was:
 * OnDragUpdate works out an angle, a shear factor or a centre afresh from the start point, and
 * DrawFeedback shows the result. On release OnDragEnd hands a rotation or shear to Commit, which
 * runs it as one command group, with copies if Ctrl is down, while a new centre goes straight to
 * the selection. The geometry is done in spread coordinates, and handle points start in the
 * selection's own untransformed coordinates.
 */
#include "tools/rotate/RotateMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/base/Angles.h"
#include "model/commands/CmdRotate.h"
#include "model/commands/CmdShear.h"
#include "model/commands/CmdUnrotateOrShear.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/units/Measure.h"
#include "tools/SelectMt.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Common/CmdStack.h>
#include <Q2DGeometry.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CRotateMt, CBaseMt)

BEGIN_MESSAGE_MAP(CRotateMt, CBaseMt)
    ON_COMMAND(ID_ROTATE_RESET_CENTRE, &CRotateMt::OnResetRotationCentre)
END_MESSAGE_MAP()

namespace {

constexpr double kRotatePi = 3.14159265358979323846;

// Whether the object or anything inside it is a 3-D rotation.
bool HoldsRotate3d(const CBaseDo* pObject)
{
    if (pObject->IsKindOf(RUNTIME_CLASS(CRotate3dDo)))
        return true;
    const CDoContainer* pChildren = pObject->GetContainer();
    return pChildren != nullptr && pChildren->FindFirstOfClass(RUNTIME_CLASS(CRotate3dDo)) != nullptr;
}

// A turn of hundredths of a degree about a point.
Q2DLtGeneral RotateAbout(const CPoint& centre, int hundredths)
{
    // += appends a step that is applied after those already there, so the order matters: the
    // centre moves to the origin, the turn happens there, and the last step moves it back.
    Q2DLtGeneral transform(1, 0, -centre.x, 0, 1, -centre.y);
    transform += Q2DLtRotate(hundredths);
    transform += Q2DLtGeneral(1, 0, centre.x, 0, 1, centre.y);
    return transform;
}

// %u takes a 32-bit value or a double as the unit keeps its values.
void FormatUnitValue(CString& text, LPCWSTR format, LPCWSTR copy, int unit, double value)
{
    // The argument's type has to match the unit's record, so a whole-number unit gets a rounded
    // 32-bit integer and the others get the double as it is.
    if (GetUnitRecord(unit).m_bInteger)
        FormatUnits(text, format, copy, unit, static_cast<int32_t>(std::lround(value)));
    else
        FormatUnits(text, format, copy, unit, value);
}

} // namespace

// Snaps the resulting rotation, not the drag, to multiples of 15 degrees, and returns the drag
// angle that leads there. With a drag of 1200 and a start of 1000, (2200 + 750) / 1500 * 1500 is
// 1500, so the result is 500. The difference can be negative, as a drag of 100 from 500 gives 0 -
// 500, hence the normalising.
unsigned short CRotateMt::SnapAngle(unsigned short angle, unsigned short startRotation)
{
    const int absolute = (static_cast<int>(angle) + startRotation + 750) / 1500 * 1500;
    return NormaliseAngle(absolute - startRotation);
}

// The distance is signed and runs from the fixed edge to the press point, so a drag of 50 at a
// distance of -200 gives -0.25.
double CRotateMt::ShearFactor(double drag, double distance)
{
    // A press on the fixed edge itself cannot lean it: no shear.
    return distance == 0.0 ? 0.0 : drag / distance;
}

Q2DLtGeneral CRotateMt::MakeShear(int kind, double factor, const CRect& bounds)
{
    // The shear command's own transform, so that what the drag shows is what
    // the command does.
    return CCmdShear::MakeShear(bounds, factor, kind);
}

// Null without a view, so callers test the result or rely on GetHandles returning 0.
CSelection* CRotateMt::Selection() const { return m_pView != nullptr ? m_pView->GetSelection() : nullptr; }

// Fills the points in the selection's untransformed coordinates, with the centre at index 0, and
// returns how many are valid: 0 without a selection, 5 with a 3-D rotation in it, otherwise 9.
// Callers must apply the selection's transform before comparing or drawing.
int CRotateMt::GetHandles(CPoint points[kMaxHandles]) const
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return 0;
    const CRect box = pSelection->GetBox(true);
    CPoint centre = pSelection->GetCentre();
    // The selection keeps its centre in spread coordinates. Taking the transform off here lets
    // callers put all the points through that same transform and get the centre back where it was.
    pSelection->GetTransform().GetInverse().ApplyTo(centre);
    points[0] = centre;
    bool has3d = false;
    for (const CBaseDoPtr& object : pSelection->GetObjects())
        has3d = has3d || HoldsRotate3d(object.Get());
    // One 3-D rotation anywhere in the selection is enough to reduce the handles to the four
    // corners of the box.
    if (has3d) {
        points[1] = CPoint(box.left, box.top);
        points[2] = CPoint(box.right, box.top);
        points[3] = CPoint(box.right, box.bottom);
        points[4] = CPoint(box.left, box.bottom);
        return 5;
    }
    // The pointer's eight handles, in its order, follow the centre.
    bool enabled[CSelectMt::HandleCount];
    CSelectMt::GetHandlePositions(*pSelection, points + 1, enabled);
    return 9;
}

CPoint CRotateMt::GetHandleLayoutPoint(int n) const
{
    CPoint points[kMaxHandles];
    const int count = GetHandles(points);
    if (n < 0 || n >= count)
        return CPoint(0, 0);
    // No null test is needed: without a selection the count is 0 and the range check above has
    // already returned.
    CSelection* pSelection = Selection();
    Q2DLtGeneral toLayout = pSelection->GetTransform();
    toLayout += GetSpreadToLayout(pSelection->GetSpreadIndex());
    CPoint at = points[n];
    toLayout.ApplyTo(at);
    return at;
}

void CRotateMt::FillContextToolbarIds()
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0) {
        CBaseMt::FillContextToolbarIds();
        return;
    }
    // A single object gets the line controls chosen here, several objects get the base tool's set,
    // and both end with the command that resets the centre.
    if (pSelection->GetCount() == 1) {
        for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_LINE_COLOUR, ID_CONTEXT_LINE_WIDTH, 0u, ID_CONTEXT_LINE_STYLE })
            AddContextToolbarId(id);
    } else {
        CBaseMt::FillContextToolbarIds();
    }
    AddContextToolbarId(0);
    AddContextToolbarId(ID_ROTATE_RESET_CENTRE);
}

void CRotateMt::OnResetRotationCentre()
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr)
        return;
    // Changes the selection directly and adds no undo step, as dragging the centre does in
    // OnDragEnd.
    pSelection->ResetCentre();
    OnSelectionChanged(pSelection, 6);
}

// --- the gesture -----------------------------------------------------------------------

void CRotateMt::HitTest(UINT flags, const CPoint& layout)
{
    CSelection* pSelection = Selection();
    if (pSelection != nullptr && !pSelection->AnyLocked()) {
        CPoint points[kMaxHandles];
        const int count = GetHandles(points);
        m_nHandle = -1;
        // The first close handle ends the loop, so the centre at index 0 wins when another handle
        // lies on top of it. Both points are compared in layout units.
        for (int i = 0; i < count && m_nHandle < 0; ++i)
            if (IsClose(GetHandleLayoutPoint(i), layout, 6))
                m_nHandle = i;
        if (m_nHandle >= 0) {
            m_nHitCode = HitHandle;
            m_pView->UpdateMouseFeedback(3);
            return;
        }
    }
    CBaseMt::HitTest(flags, layout);
}

void CRotateMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_nHitCode != HitHandle) {
        CBaseMt::OnPress(flags, layout);
        return;
    }
    // HitHandle only says that the pointer is over a handle. From here on the mode tells the drag
    // methods what to do, and m_nHandle still tells which handle was taken.
    const int mode = m_nHandle == 0 ? HitCentre : IsRotateHandle(m_nHandle) ? HitRotate : HitShear;
    BeginDrag(mode, flags, layout);
}

void CRotateMt::OnDragStart()
{
    CSelection* pSelection = Selection();
    // Clears the last drag's results, because OnDragEnd commits whatever is not zero and would
    // otherwise repeat an old angle or shear if no update came in between.
    m_nDragAngle = 0;
    m_dShear = 0.0;
    m_ltFeedback = Q2DLtGeneral();
    if ((m_nHitCode == HitRotate || m_nHitCode == HitShear) && pSelection != nullptr) {
        // The outline is taken once. Updates change only m_ltFeedback, which DrawFeedback applies
        // to this unchanged outline.
        m_outline = Q2DPolyPolyCurve();
        pSelection->GetOutline(m_outline);
        m_nStartRotation = pSelection->GetRotation();
        return;
    }
    if (m_nHitCode == HitCentre && pSelection != nullptr) {
        // If no update follows, the release then sets the centre to where it already was.
        m_newCentre = pSelection->GetCentre();
        return;
    }
    CBaseMt::OnDragStart();
}

void CRotateMt::OnDragUpdate(UINT flags)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || (m_nHitCode != HitRotate && m_nHitCode != HitShear && m_nHitCode != HitCentre)) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    const int spread = pSelection->GetSpreadIndex();
    const Q2DLtGeneral toSpread = GetLayoutToSpread(spread);
    CPoint start = m_ptDragStart;
    CPoint current = m_ptDragCurrent;
    // The drag points are kept in layout units, while the selection's centre and bounds are in
    // spread units, so both points are converted before anything is measured.
    toSpread.ApplyTo(start);
    toSpread.ApplyTo(current);
    if (m_nHitCode == HitRotate) {
        const CPoint centre = pSelection->GetCentre();
        // The turn is the change in direction as seen from the centre, in radians. Multiplying by
        // 18000 / pi gives hundredths of a degree, so a quarter turn of pi / 2 becomes 9000. The
        // difference may be negative, which the normalising takes care of.
        const double turn = Q2DGeometry::CalcAngle(current, centre) - Q2DGeometry::CalcAngle(start, centre);
        m_nDragAngle = NormaliseAngle(static_cast<int>(std::lround(turn * 18000.0 / kRotatePi)));
        if ((flags & MK_SHIFT) != 0)
            m_nDragAngle = SnapAngle(m_nDragAngle, m_nStartRotation);
        m_ltFeedback = RotateAbout(centre, m_nDragAngle);
        return;
    }
    if (m_nHitCode == HitShear) {
        pSelection->RecalcBounds();
        const CRect bounds = pSelection->GetOutlineBounds();
        // A mirrored selection shears about the edge that now lies opposite.
        const Q2DLtGeneral transform = pSelection->GetTransform();
        // Handle numbers belong to the untransformed box: 2 is top, 4 right, 6 bottom and 8 left.
        // Mirrored sideways, handle 4 appears on the left, and 12 - 4 = 8 picks the left case;
        // upside down, 8 - 2 = 6 turns top into bottom. The two tests concern different handles,
        // so at most one swap happens.
        int handle = m_nHandle;
        if (transform.GetM11() < 0 && (handle == 4 || handle == 8))
            handle = 12 - handle;
        if (transform.GetM22() < 0 && (handle == 2 || handle == 6))
            handle = 8 - handle;
        const double dx = static_cast<double>(current.x) - start.x;
        const double dy = static_cast<double>(current.y) - start.y;
        // Top and bottom handles lean along x, left and right ones along y, each measured from the
        // opposite edge. Distance counts from the press point, so that factor times distance
        // equals the pointer's movement. With the top handle pressed at y 100, the bottom edge at
        // 300 and dx 50, the factor is 50 / -200 = -0.25, and -0.25 * -200 is 50 again.
        switch (handle) {
        case 2:
            m_nShearKind = ShearTop;
            m_dShear = ShearFactor(dx, static_cast<double>(start.y) - bounds.bottom);
            break;
        case 8:
            m_nShearKind = ShearLeft;
            m_dShear = ShearFactor(dy, static_cast<double>(start.x) - bounds.right);
            break;
        case 4:
            m_nShearKind = ShearRight;
            m_dShear = ShearFactor(dy, static_cast<double>(start.x) - bounds.left);
            break;
        default:
            m_nShearKind = ShearBottom;
            m_dShear = ShearFactor(dx, static_cast<double>(start.y) - bounds.top);
            break;
        }
        m_ltFeedback = MakeShear(m_nShearKind, m_dShear, bounds);
        return;
    }
    // The centre follows the pointer and snaps.
    m_newCentre = pSelection->GetCentre() + (current - start);
    // Snapping changes only m_newCentre. The next update starts again from the selection's unmoved
    // centre, so snap corrections do not add up over the drag.
    if (CViewSnapper* pSnapper = m_pView->GetSnapper())
        pSnapper->SnapPosition(m_newCentre, spread, 0);
}

// Clones each selected object into its original's layer and leaves the copies selected, so that
// the command Commit runs next works on them and the originals stay in place.
void CRotateMt::DuplicateSelection(const CString& description)
{
    CSelection* pSelection = Selection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr || m_pDoc == nullptr)
        return;
    // The copies are added in list order, so sorting by stacking first keeps their order among
    // themselves.
    pSelection->Sort(CSelection::SortStacking);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    const CBaseDoVector originals = pSelection->GetObjects();
    CBaseDoVector copies;
    for (const CBaseDoPtr& object : originals) {
        CBaseDoPtr copy(object->Clone());
        if (!copy)
            continue;
        // An object found in no layer of the spread has its copy put in the current layer.
        const int layer = pSpread->GetLayerIndexOfObject(object.Get());
        CLayer* pLayer = layer >= 0 ? pSpread->GetLayer(layer) : pSpread->GetCurrentLayer();
        if (pLayer == nullptr)
            continue;
        pSpread->AddObject(copy.Get(), pLayer);
        copies.push_back(copy);
    }
    // The copies must be selected before the undo record is made, since CUndoAdd is built from the
    // selection.
    pSelection->SetObjects(copies);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), &description);
    m_pDoc->BroadcastHint(DocHint::EndChange);
}

void CRotateMt::Commit(const Kernel::CPtr<QCCmd>& cmd, UINT titleId, bool copy)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(titleId);
    // Taken before the command runs, because afterwards the old position can no longer be read
    // from the selection.
    const CSpreadRect before(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
    // The copy and the turn or shear of the copies are one step, named as
    // the tool names it.
    m_pDoc->GetCmdStack().Open(description);
    if (copy)
        DuplicateSelection(description);
    DoCmd(cmd);
    m_pDoc->CloseCmdGroup();
    // The command has changed the shape, so the bounds are worked out again before the new area is
    // read. Both areas are then invalidated: the old one to clear it, the new one to paint it.
    pSelection->RecalcBounds();
    m_pView->InvalidateSpreadRect(before);
    m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds()));
}

void CRotateMt::OnDragEnd(UINT flags)
{
    CSelection* pSelection = Selection();
    // Ctrl counts as it is at release, so it can be pressed or let go at any time during the drag.
    const bool copy = (flags & MK_CONTROL) != 0;
    switch (m_nHitCode) {
    case HitRotate:
        // With Ctrl down even a zero angle is committed, which leaves a copy exactly on top of the
        // original.
        if (m_nDragAngle != 0 || copy)
            Commit(Kernel::CPtr<QCCmd>(new CCmdRotate(m_nDragAngle, 0)), IDS_ROTATE_ROTATE, copy);
        return;
    case HitShear:
        if (m_dShear != 0.0 || copy)
            Commit(Kernel::CPtr<QCCmd>(new CCmdShear(m_dShear, m_nShearKind)), IDS_ROTATE_SHEAR, copy);
        return;
    case HitCentre:
        // Where the centre lies is no change of the drawing: no undo step.
        if (pSelection != nullptr)
            pSelection->SetCentre(m_newCentre);
        return;
    default:
        CBaseMt::OnDragEnd(flags);
        return;
    }
}

bool CRotateMt::OnDragFinished()
{
    // Drops only what OnDragStart took from the selection. The angle and the shear stay until the
    // next drag starts.
    if (m_nHitCode == HitRotate || m_nHitCode == HitShear) {
        m_outline = Q2DPolyPolyCurve();
        m_nStartRotation = 0;
    }
    return CBaseMt::OnDragFinished();
}

void CRotateMt::OnDoubleClick(const CPoint&)
{
    CSelection* pSelection = Selection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // Any handle but the centre, and also -1 for none, goes on to removing the rotation and shear.
    if (m_nHandle == 0) {
        OnResetRotationCentre();
        return;
    }
    // Takes the rotation and shear off, when there is any to take.
    Kernel::CPtr<QCCmd> upright(new CCmdUnrotateOrShear);
    // Asking first avoids an empty undo step on a selection that is already upright.
    if (upright->CanBaseDo(pSelection))
        Commit(upright, IDS_ROTATE_ROTATE, false);
}

// --- feedback --------------------------------------------------------------------------

void CRotateMt::DrawMarker(CDC& dc, const CPoint& at) const
{
    // A ringed cross, drawn inverting so that drawing it again takes it off.
    const int oldRop = dc.SetROP2(R2_NOT);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    CGdiObject* pOldPen = dc.SelectStockObject(BLACK_PEN);
    // GDI leaves out the right and bottom edge of an ellipse and the last pixel of a line. The
    // ring therefore covers -5 to 5, and the arms cover 6 to 8 pixels on either side. Arms and
    // ring must not overlap, because inverting a pixel twice would make it vanish.
    dc.Ellipse(at.x - 5, at.y - 5, at.x + 6, at.y + 6);
    dc.MoveTo(at.x - 8, at.y);
    dc.LineTo(at.x - 5, at.y);
    dc.MoveTo(at.x + 6, at.y);
    dc.LineTo(at.x + 9, at.y);
    dc.MoveTo(at.x, at.y - 8);
    dc.LineTo(at.x, at.y - 5);
    dc.MoveTo(at.x, at.y + 6);
    dc.LineTo(at.x, at.y + 9);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldRop);
}

void CRotateMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    // During a drag the centre marker and the outline are drawn with inverting modes, so the same
    // call with unchanged values takes them off again. Changing m_newCentre or m_ltFeedback
    // between drawing and erasing would leave traces on the screen.
    if (m_bDragging) {
        if (m_nHitCode != HitRotate && m_nHitCode != HitShear && m_nHitCode != HitCentre) {
            CBaseMt::DrawFeedback(pView, pScreen, erasing);
            return;
        }
        if (hdc == nullptr || pSelection == nullptr)
            return;
        CDC& dc = *CDC::FromHandle(hdc);
        Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
        toWindow += pView->m_ltLayoutToWindow;
        if (m_nHitCode == HitCentre) {
            CPoint at = m_newCentre;
            toWindow.ApplyTo(at);
            DrawMarker(dc, at);
            return;
        }
        // The feedback transform works in spread coordinates, so it has to come before the step to
        // the window.
        Q2DLtGeneral dragged = m_ltFeedback;
        dragged += toWindow;
        CPen pen(PS_SOLID, 1, m_handleColour);
        CPen* pOldPen = dc.SelectObject(&pen);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        // On white this mode shows the pen's own colour, and a second pass restores what was
        // there.
        const int oldRop = dc.SetROP2(R2_NOTXORPEN);
        ForEachRing(m_outline, dragged, [&](POINT* points, int count) { dc.Polyline(points, count); });
        dc.SetROP2(oldRop);
        dc.SelectObject(pOldBrush);
        // The pen is a local object and must be out of the device context before it is destroyed.
        dc.SelectObject(pOldPen);
        return;
    }
    if (pSelection == nullptr || pSelection->GetCount() == 0 || hdc == nullptr)
        return;
    if (pView->GetFeedbackSuspendCount() > 0) {
        OnSelectionChanged(pSelection, 6);
        return;
    }
    if (!IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    CPoint points[kMaxHandles];
    const int count = GetHandles(points);
    // Takes the handles from the selection's own coordinates to the spread, then to the layout,
    // then to the window.
    Q2DLtGeneral toWindow = pSelection->GetTransform();
    toWindow += GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += pView->m_ltLayoutToWindow;
    toWindow.ApplyTo(points, count);
    // The box through the handles.
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.MoveTo(points[1]);
    // Runs one step past the last handle to close the box: with a count of 9 it draws to points 2
    // to 8 and then to 1, with 5 to points 2 to 4 and then to 1. The centre at index 0 is left
    // out.
    for (int i = 2; i <= count; ++i)
        dc.LineTo(points[i == count ? 1 : i]);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    DrawSelection(&dc, 2);
    DrawMarker(dc, points[0]);
    CBrush white(RGB(255, 255, 255));
    CPen handlePen(PS_SOLID, 1, m_handleColour);
    pOldPen = dc.SelectObject(&handlePen);
    // Grey handles mark a selection with something locked in it, whose handles HitTest does not
    // offer. They are filled and drawn last, so they cover the box line beneath them.
    pOldBrush = pSelection->AnyLocked() ? dc.SelectStockObject(LTGRAY_BRUSH) : dc.SelectObject(&white);
    for (int i = 1; i < count; ++i) {
        const CRect figure(points[i].x - 3, points[i].y - 3, points[i].x + 3, points[i].y + 3);
        // The same test chooses the mode in OnPress, so round handles rotate and square ones
        // shear.
        if (IsRotateHandle(i))
            dc.Ellipse(figure);
        else
            dc.Rectangle(figure);
    }
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CRotateMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    LPCTSTR system = IDC_ARROW;
    const bool ctrl = IsCtrlDown();
    const bool helpful = CPreferences::View().IsHelpfulCursors();
    switch (m_nHitCode) {
    case HitNothing:
        own = 144;
        break;
    case HitHandle:
    case HitRotate:
    case HitShear:
    case HitCentre:
        // Hovering and dragging share this choice by handle, so the cursor stays the same when the
        // button goes down. Ctrl selects the other cursor of each pair.
        if (m_nHandle == 0)
            system = IDC_CROSS;
        else if (IsRotateHandle(m_nHandle))
            own = helpful ? (ctrl ? 261 : 205) : (ctrl ? 256 : 141);
        else
            own = helpful ? (ctrl ? 258 : 209) : (ctrl ? 257 : 142);
        break;
    default:
        return CBaseMt::GetCursor(cursor);
    }
    // When there is no cursor of its own to load, or loading fails, the system cursor chosen above
    // is used.
    cursor = own != 0 && AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, system);
    return true;
}

bool CRotateMt::GetStatusText(CString& text, CSelectionBox& box)
{
    CSelection* pSelection = Selection();
    const CString prefix = pSelection != nullptr ? pSelection->GetDescription() + L". " : CString();
    const bool ctrl = IsCtrlDown();
    const CString copy = ctrl ? LoadToolText(IDS_ROTATE_COPY) : CString();
    switch (m_nHitCode) {
    case HitSelection:
        text = prefix + LoadToolText(IDS_TOOL_SELECTION_MOVE);
        return true;
    case HitHandle:
        if (m_nHandle == 0)
            text = prefix + LoadToolText(IDS_ROTATE_CENTRE_HINT);
        else if (IsRotateHandle(m_nHandle))
            text = prefix + LoadToolText(ctrl ? IDS_ROTATE_ROTATE_COPY_HINT : IDS_ROTATE_ROTATE_HINT);
        else
            text = prefix + LoadToolText(ctrl ? IDS_ROTATE_SHEAR_COPY_HINT : IDS_ROTATE_SHEAR_HINT);
        return true;
    case HitRotate: {
        CString detail;
        // Shows the rotation the selection will end up with, not just the drag: a start of 1500
        // and a drag of 3000 give 4500.
        FormatUnitValue(detail, LoadToolText(IDS_ROTATE_ROTATING), copy, kUnitDegrees,
                        AddAngles(m_nStartRotation, m_nDragAngle));
        text = prefix + detail;
        return true;
    }
    case HitShear: {
        CString detail;
        const CString format = LoadToolText(IDS_ROTATE_SHEARING);
        // Two values go into one format here, so the choice FormatUnitValue makes for a single
        // value is made for both.
        if (GetUnitRecord(kUnitFraction).m_bInteger)
            FormatUnits(detail, format, static_cast<LPCWSTR>(copy), kUnitFraction,
                        static_cast<int32_t>(std::lround(m_ltFeedback.GetM12())), kUnitFraction,
                        static_cast<int32_t>(std::lround(m_ltFeedback.GetM21())));
        else
            FormatUnits(detail, format, static_cast<LPCWSTR>(copy), kUnitFraction, m_ltFeedback.GetM12(), kUnitFraction,
                        m_ltFeedback.GetM21());
        text = prefix + detail;
        return true;
    }
    case HitCentre: {
        CString detail;
        const POINT centre = m_newCentre;
        FormatUnits(detail, LoadToolText(IDS_ROTATE_CENTRE), &centre);
        text = prefix + detail;
        return true;
    }
    default:
        return CBaseMt::GetStatusText(text, box);
    }
}

bool CRotateMt::SetupSelectionBox(CSelectionBox& box)
{
    CSelection* pSelection = Selection();
    if (!m_bDragging || (m_nHitCode != HitRotate && m_nHitCode != HitShear) || pSelection == nullptr)
        return CBaseMt::SetupSelectionBox(box);
    // The selection still has its old transform during the drag. Appending the feedback makes the
    // box show the values a release would give.
    Q2DLtGeneral transform = pSelection->GetTransform();
    transform += m_ltFeedback;
    pSelection->SetupSelectionBox(box, &transform);
    // In a shear the drag angle is still the 0 set by OnDragStart, so the box keeps the starting
    // rotation.
    box.m_rotation = AddAngles(m_nStartRotation, m_nDragAngle);
    return true;
}

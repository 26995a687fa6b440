/*
 * Carries the curve tool's gesture from press to release. A press is snapped and picks m_nState
 * from what lies under it, dragging updates m_ptCurrent and the handle offsets, and the release
 * changes the working curve or creates a new object. AddSegment, FixClosing and HitEndHandle
 * depend on the mode. For an existing curve both BuildPreview and OnDragEnd go through
 * ApplyRelease, so the preview follows the same rules as the result. Points are held in spread
 * coordinates and converted to layout for distances and to window for drawing.
 */
#include "tools/line/CurveMtHelper.h"

#include "Vectrine/LineToolsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/ObjectPlacing.h"
#include "tools/line/CurveMt.h"
#include "tools/line/CurvesChanged.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <cmath>

// --- helpers --------------------------------------------------------------------------------

CPoint CCurveMtHelper::Mirror(const CPoint& p, const CPoint& about) { return CPoint(2 * about.x - p.x, 2 * about.y - p.y); }

// Falls back to spread 0 when there is no view, no selection or a negative index, so the
// coordinate conversions below get an index that is not negative.
int CCurveMtHelper::GetSpread() const
{
    CSelection* pSelection = m_pTool->GetView() != nullptr ? m_pTool->GetView()->GetSelection() : nullptr;
    const int index = pSelection != nullptr ? pSelection->GetSpreadIndex() : -1;
    return index < 0 ? 0 : index;
}

CPoint CCurveMtHelper::ToSpread(const CPoint& layout) const
{
    CPoint point = layout;
    m_pTool->GetLayoutToSpread(GetSpread()).ApplyTo(point);
    return point;
}

CPoint CCurveMtHelper::ToLayout(const CPoint& spreadPoint) const
{
    CPoint point = spreadPoint;
    m_pTool->GetSpreadToLayout(GetSpread()).ApplyTo(point);
    return point;
}

CPoint CCurveMtHelper::ToWindow(const CPoint& spreadPoint) const
{
    CVectrineView* pView = m_pTool->GetView();
    return pView != nullptr ? pView->LayoutToWindow(ToLayout(spreadPoint)) : spreadPoint;
}

// Both points are in spread coordinates but are compared in layout, where the tool measures
// closeness. A size of 0 or less means the default tolerance.
bool CCurveMtHelper::Near(const CPoint& a, const CPoint& b, int size) const
{
    return m_pTool->IsClose(ToLayout(a), ToLayout(b), size > 0 ? size : GetTolerance());
}

// Returns the point in spread coordinates. A press (drag false) sets the snapper's anchor, and the
// moves after it are constrained relative to that anchor, so the press has to come first. Without
// a snapper only the conversion takes place.
CPoint CCurveMtHelper::Snap(const CPoint& layout, UINT flags, bool drag) const
{
    CPoint point = ToSpread(layout);
    CVectrineView* pView = m_pTool->GetView();
    if (CViewSnapper* pSnapper = pView != nullptr ? pView->GetSnapper() : nullptr) {
        pSnapper->SnapPosition(point, GetSpread(), 0);
        if (drag)
            pSnapper->ConstrainToAxis(point, flags);
        else
            pSnapper->SetAnchor(point);
    }
    return point;
}

// Only the first curve of the object is looked at; Begin accepts objects with a single curve.
// Returns null when there is no object or no curve, which callers have to check.
const Q2DCurve* CCurveMtHelper::GetCurve() const
{
    if (m_curve == nullptr)
        return nullptr;
    const Q2DPolyCurve* pCurves = m_curve->GetEditCurves();
    return pCurves != nullptr && pCurves->GetSize() > 0 ? pCurves->GetAt(0) : nullptr;
}

// m_nWorkingEnd is 1 when the curve grows from its first point and 2 when it grows from its last.
// For a curve of 7 points, end 1 gives index 6 here and end 2 gives index 0; GetWorkingEndNode
// gives the opposite one. An empty or absent curve gives -1.
INT_PTR CCurveMtHelper::GetFarEnd() const
{
    const Q2DCurve* pCurve = GetCurve();
    if (pCurve == nullptr || pCurve->IsEmpty())
        return -1;
    return m_nWorkingEnd == 1 ? pCurve->GetPointCount() - 1 : 0;
}

INT_PTR CCurveMtHelper::GetWorkingEndNode() const
{
    const Q2DCurve* pCurve = GetCurve();
    if (pCurve == nullptr || pCurve->IsEmpty())
        return -1;
    return m_nWorkingEnd == 1 ? 0 : pCurve->GetPointCount() - 1;
}

// A cubic takes four points: node, leaving handle, arriving handle, node. The arriving handle of
// the last segment therefore sits at n - 2, and the leaving handle of the first at 1.
bool CCurveMtHelper::LastIsCubic(const Q2DCurve& curve)
{
    const INT_PTR n = curve.GetPointCount();
    return n >= 4 && (curve.GetType(n - 2) & Q2DPR_MASK) == Q2DPR_ARRIVE;
}

bool CCurveMtHelper::FirstIsCubic(const Q2DCurve& curve)
{
    return curve.GetPointCount() >= 4 && (curve.GetType(1) & Q2DPR_MASK) == Q2DPR_LEAVE;
}

// Replaces only the node-kind bits and keeps the rest of the type, such as the leave or arrive
// role. An index outside the curve is ignored.
void CCurveMtHelper::SetKind(Q2DCurve& curve, INT_PTR i, int kind)
{
    if (i >= 0 && i < curve.GetPointCount())
        curve.SetType(i, WORD((curve.GetType(i) & ~Q2DNK_MASK) | (kind & Q2DNK_MASK)));
}

// Finds where the next segment's first handle goes and reports the node's kind through the second
// parameter. The curve must not be empty. The saved offset is used because, during a drag,
// m_leaving already belongs to the node being added.
CPoint CCurveMtHelper::LeavingHandleOfEnd(const Q2DCurve& curve, int& kind) const
{
    const INT_PTR n = curve.GetPointCount();
    const CPoint node = curve.GetPoint(n - 1);
    kind = curve.GetPointMoveType(n - 1);
    if (LastIsCubic(curve)) {
        kind = curve.GetPointMoveType(n - 2);
        if (HadExplicitHandle())
            return node + m_savedLeaving;
        return Mirror(curve.GetPoint(n - 2), node);
    }
    // The curve has only its start node and no object yet, so the handle dragged out by the first
    // press is used.
    if (n == 1 && m_bStartPlaced && m_curve == nullptr) {
        kind = Q2DNK_SYMMETRIC;
        return m_ptFirstHandle;
    }
    // After a straight segment there is no handle to mirror: the explicit
    // one when the user set it, otherwise the node itself.
    if (HadExplicitHandle())
        return node + m_savedLeaving;
    return node;
}

// --- begin, hover ---------------------------------------------------------------------------

void CCurveMtHelper::Begin(int end)
{
    // Resets the gesture and then attaches to the selection, but only if it is a single object
    // holding one open curve. With nothing attached, the requested end is dropped and
    // m_nWorkingEnd becomes 0, meaning no end is chosen.
    m_nWorkingEnd = end;
    m_nState = StateNone;
    m_bStartPlaced = false;
    m_ptStart = m_ptFirstHandle = CPoint(0, 0);
    m_nCursorId = 157;
    m_curve = nullptr;
    CSelection* pSelection = m_pTool->GetView() != nullptr ? m_pTool->GetView()->GetSelection() : nullptr;
    if (pSelection != nullptr && pSelection->GetCount() == 1) {
        auto* pLine = dynamic_cast<CPolyCurveDo*>(pSelection->GetItem(0));
        if (pLine != nullptr && pLine->GetCurveCount() == 1 && !pLine->GetEditCurves()->GetAt(0)->IsClosed()) {
            m_curve = pLine;
            m_nCursorId = 158;
        }
    }
    if (m_curve == nullptr)
        m_nWorkingEnd = 0;
}

void CCurveMtHelper::ReleaseCurve()
{
    m_bCarried = false;
    m_curve = nullptr;
}

// Takes the gesture as well as the curve, so a mode switched in the middle of a drag goes on with
// the same press point, state and handle offsets.
void CCurveMtHelper::CopyFrom(const CCurveMtHelper& other)
{
    m_nWorkingEnd = other.m_nWorkingEnd;
    m_curve = other.m_curve;
    m_bCarried = other.HasWorkingCurve();
    m_ptPress = other.m_ptPress;
    m_nCursorId = other.m_nCursorId;
    m_ptCurrent = other.m_ptCurrent;
    m_nState = other.m_nState;
    m_bStartPlaced = other.m_bStartPlaced;
    m_ptStart = other.m_ptStart;
    m_ptFirstHandle = other.m_ptFirstHandle;
    m_bCuspHeld = other.m_bCuspHeld;
    m_bExplicitHandle = other.m_bExplicitHandle;
    m_bSavedExplicitHandle = other.m_bSavedExplicitHandle;
    m_arriving = other.m_arriving;
    m_leaving = other.m_leaving;
    m_savedArriving = other.m_savedArriving;
    m_savedLeaving = other.m_savedLeaving;
}

void CCurveMtHelper::HitTest(UINT, const CPoint& layout)
{
    const Q2DCurve* pCurve = GetCurve();
    if (m_curve == nullptr || pCurve == nullptr || pCurve->IsEmpty()) {
        m_nCursorId = 157;
        return;
    }
    const CPoint point = ToSpread(layout);
    // With no end chosen yet, index 0 and the last index stand for the two ends, and either can be
    // picked up. The tests run in the same order as in OnDragStart so that the cursor announces
    // what a press would do: 159 over the far end, where a press closes the curve, and 148 over
    // something that can be moved.
    const INT_PTR farEnd = m_nWorkingEnd != 0 ? GetFarEnd() : 0;
    const INT_PTR working = m_nWorkingEnd != 0 ? GetWorkingEndNode() : pCurve->GetPointCount() - 1;
    INT_PTR handle = 0;
    if (Near(pCurve->GetPoint(farEnd), point))
        m_nCursorId = m_nWorkingEnd != 0 ? 159 : 148;
    else if (Near(pCurve->GetPoint(working), point))
        m_nCursorId = 148;
    else if (HitEndHandle(point, handle))
        m_nCursorId = 148;
    else
        m_nCursorId = m_nWorkingEnd != 0 ? 158 : 157;
}

// Start and first handle both begin at the press point, so the handle has no length until the drag
// moves it. m_ptPress must already be set, and the caller chooses the working end afterwards.
void CCurveMtHelper::StartNewCurve()
{
    m_bStartPlaced = true;
    ReleaseCurve();
    m_ptStart = m_ptFirstHandle = m_ptPress;
    m_nState = StateNewCurve;
}

UINT CCurveMtHelper::GetHint() const { return IDS_CURVE_HINT_END; }

// --- press, drag, release -------------------------------------------------------------------

void CCurveMtHelper::OnDragStart(const CPoint& layout)
{
    // The snapped press decides the state, so it has to be stored before any of the tests below.
    m_ptPress = m_ptCurrent = Snap(layout, 0, false);
    const Q2DCurve* pCurve = GetCurve();
    INT_PTR handle = 0;
    if (m_curve != nullptr && pCurve != nullptr && !pCurve->IsEmpty()) {
        // The far end is tested before the working end and its handle, so closing wins where they
        // lie within tolerance of each other.
        if (m_nWorkingEnd != 0) {
            if (Near(pCurve->GetPoint(GetFarEnd()), m_ptPress))
                m_nState = StateClose;
            else if (Near(pCurve->GetPoint(GetWorkingEndNode()), m_ptPress))
                m_nState = StateMoveEnd;
            else if (HitEndHandle(m_ptPress, handle))
                m_nState = StateHandle;
            else
                m_nState = StateAddSegment;
        } else if (Near(pCurve->GetPoint(0), m_ptPress)) {
            // No end was chosen yet: pressing the first node makes it the working end, pressing
            // the last node chooses that one, and a press elsewhere leaves this curve and starts
            // another.
            m_nWorkingEnd = 1;
            m_nState = StateMoveFirst;
        } else {
            if (Near(pCurve->GetPoint(pCurve->GetPointCount() - 1), m_ptPress))
                m_nState = StateMoveEnd;
            else
                StartNewCurve();
            m_nWorkingEnd = 2;
        }
    } else if (m_bStartPlaced) {
        // The start node was placed by an earlier press but no object exists yet, so this press
        // supplies the second node.
        m_nState = StateAddSegment;
    } else {
        StartNewCurve();
        m_nWorkingEnd = 2;
    }
    if (m_nState == StateHandle) {
        if (!IsCuspHeld()) {
            m_bSavedExplicitHandle = m_bExplicitHandle;
            m_bExplicitHandle = false;
        }
        return;
    }
    // Saved before they are cleared: LeavingHandleOfEnd needs the previous node's offset while the
    // new node builds up its own, and RestoreHandles puts both back. Moving an end keeps the
    // offsets, since no new node is made.
    m_savedArriving = m_arriving;
    m_savedLeaving = m_leaving;
    if (m_nState != StateMoveFirst && m_nState != StateMoveEnd)
        m_arriving = m_leaving = CPoint(0, 0);
    m_bSavedExplicitHandle = m_bExplicitHandle;
    if (!IsCuspHeld())
        m_bExplicitHandle = false;
}

bool CCurveMtHelper::OnDragUpdate(UINT flags, const CPoint&, const CPoint& current)
{
    m_ptCurrent = Snap(current, flags, true);
    switch (m_nState) {
    case StateNewCurve:
        if (m_bStartPlaced)
            m_ptFirstHandle = m_ptCurrent;
        break;
    case StateAddSegment:
    case StateClose:
        // The leaving handle follows the pointer. The arriving one is kept opposite to it unless a
        // cusp is held, which leaves it where it was frozen.
        m_bExplicitHandle = IsCuspHeld();
        m_leaving = m_ptCurrent - m_ptPress;
        if (!IsCuspHeld())
            m_arriving = CPoint(0, 0) - m_leaving;
        break;
    case StateHandle:
        if (IsCuspHeld()) {
            const Q2DCurve* pCurve = GetCurve();
            const CPoint node = pCurve != nullptr ? pCurve->GetPoint(GetWorkingEndNode()) : m_ptPress;
            const CPoint d = m_ptCurrent - node;
            const bool leavingGrabbed = IsLeavingHandleGrabbed();
            // The first cusp update gives the other handle the opposite offset; later ones leave
            // it alone. With the node at (100,100) and the pointer at (120,90), the grabbed handle
            // gets (20,-10) and the other (-20,10), which then stays while the grabbed one moves
            // on.
            if (!m_bExplicitHandle)
                (leavingGrabbed ? m_arriving : m_leaving) = CPoint(0, 0) - d;
            (leavingGrabbed ? m_leaving : m_arriving) = d;
            m_bExplicitHandle = true;
        } else {
            m_bExplicitHandle = false;
            m_arriving = m_leaving = CPoint(0, 0);
        }
        break;
    default:
        break;
    }
    // The return value tells whether the cursor changed. The custom mode leaves the cursor as it
    // is, because its node stays at the press point and dragging cannot bring it onto the far end.
    if (GetMode() == ModeBezier)
        return false;
    const int before = m_nCursorId;
    const Q2DCurve* pCurve = GetCurve();
    const INT_PTR farEnd = GetFarEnd();
    m_nCursorId =
        m_curve != nullptr && pCurve != nullptr && farEnd >= 0 && Near(pCurve->GetPoint(farEnd), m_ptCurrent) ? 159 : 158;
    return m_nCursorId != before;
}

bool CCurveMtHelper::IsClosingPoint() const
{
    const Q2DCurve* pCurve = GetCurve();
    if (m_curve == nullptr || pCurve == nullptr || pCurve->IsEmpty() || m_nState == StateClose ||
        m_nState == StateHandle)
        return false;
    // Tests the place where the new node will be: the press point in custom mode, the pointer in
    // the others. StateClose returns false above, so callers test for it separately.
    const CPoint& test = GetMode() == ModeBezier ? m_ptPress : m_ptCurrent;
    if (m_nWorkingEnd == 1)
        return Near(pCurve->GetPoint(pCurve->GetPointCount() - 1), test);
    if (m_nWorkingEnd == 2)
        return Near(pCurve->GetPoint(0), test);
    return false;
}

// Works on the last point only, so a curve extended from its first point must be reversed by the
// caller beforehand.
void CCurveMtHelper::MoveEnd(const CPoint& point, Q2DCurve& curve) const
{
    const INT_PTR n = curve.GetPointCount();
    if (n == 0)
        return;
    if (m_nState == StateHandle) {
        if (!LastIsCubic(curve))
            return;
        const CPoint node = curve.GetPoint(n - 1);
        SetKind(curve, n - 2, IsCuspHeld() ? Q2DNK_SHARP : Q2DNK_SYMMETRIC);
        // Only the arriving handle is stored in the curve. When the leaving one is dragged, the
        // pointer is mirrored: node (100,100) and pointer (130,110) store (70,90).
        CPoint to = point;
        if (IsCuspHeld())
            to = node + m_arriving;
        else if (IsLeavingHandleGrabbed())
            to = Mirror(point, node);
        curve.GetPoints()[n - 2] = to;
        return;
    }
    curve.SetPoint(n - 1, point);
}

// Expects the working end to be the last point. It changes only the curve passed in, which lets
// BuildPreview run it on a copy.
void CCurveMtHelper::ApplyRelease(Q2DCurve& curve) const
{
    if (curve.IsEmpty())
        return;
    if (IsClosingPoint() || m_nState == StateClose) {
        if (m_nState == StateAddSegment || m_nState == StateClose) {
            // In custom mode the closing segment ends exactly on the first node, even if the press
            // was only within tolerance of it.
            const CPoint press = GetMode() == ModeBezier && m_nState == StateClose ? curve.GetPoint(0) : m_ptPress;
            const CPoint current = m_nState == StateClose ? m_ptCurrent : m_ptCurrent;
            AddSegment(press, current, curve);
        }
        // The point count is read after AddSegment, so the index is that of the node just added.
        // The ends are joined before the curve is marked closed.
        FixClosing(curve.GetPointCount() - 1, curve);
        curve.SetIsClosed(TRUE);
    } else if (m_nState == StateAddSegment) {
        AddSegment(m_ptPress, m_ptCurrent, curve);
    } else if (m_nState == StateMoveFirst || m_nState == StateMoveEnd || m_nState == StateHandle) {
        MoveEnd(m_ptCurrent, curve);
    }
    curve.UpdateSmartPoints();
}

bool CCurveMtHelper::OnDragEnd(UINT flags, const CPoint&, const CPoint& current)
{
    m_ptCurrent = Snap(current, flags, true);
    CVectrineDoc* pDoc = m_pTool->GetDocument();
    if (m_curve != nullptr && m_nWorkingEnd != 0 && pDoc != nullptr) {
        static const CResourceString editCurve(IDS_UNDO_EDIT_CURVE);
        // A second reference, because OnDocumentUpdate clears m_curve once the curve is closed,
        // and CurvesChanged below still needs the object.
        Kernel::CPtr<CPolyCurveDo> object = m_curve;
        CDocEditScope scope(*pDoc, &editCurve.Get());
        Q2DPolyCurve* pCurves = object->BeginCurveEdit();
        if (pCurves != nullptr && pCurves->GetSize() > 0) {
            Q2DCurve& curve = *pCurves->GetAt(0);
            // Reversing lets the code below deal with growth at the last point only. Points A B C
            // become C B A, adding D gives C B A D, and the second reversal yields D A B C, so the
            // working end is again index 0.
            if (m_nWorkingEnd == 1)
                curve.Reverse();
            ApplyRelease(curve);
            if (m_nWorkingEnd == 1)
                curve.Reverse();
        }
        CurvesChanged(pDoc, object.Get());
        return false;
    }
    // No object exists until there is a real segment. The new curve belongs to this function until
    // CreateObject takes it, so the paths that return early delete it.
    if (m_curve == nullptr && m_bStartPlaced) {
        auto* pCurve = new Q2DCurve;
        if (m_nState == StateAddSegment) {
            pCurve->StartCurve(m_ptStart);
            AddSegment(m_ptPress, m_ptCurrent, *pCurve);
        } else if (m_nState == StateNewCurve) {
            const double d = std::hypot(double(m_ptFirstHandle.x - m_ptStart.x), double(m_ptFirstHandle.y - m_ptStart.y));
            // In custom mode the first drag only sets the start node's handle. The other modes
            // draw a segment with it, unless its rounded length is under 3: 2.4 is dropped as a
            // click, 2.5 rounds to 3 and is kept. After an early return m_bStartPlaced stays set,
            // and the next press adds the segment.
            if (GetMode() == ModeBezier || std::floor(d + 0.5) < 3) {
                delete pCurve;
                return false;
            }
            pCurve->StartCurve(m_ptStart);
            AddSegment(m_ptStart, m_ptFirstHandle, *pCurve);
        } else {
            delete pCurve;
            return false;
        }
        pCurve->UpdateSmartPoints();
        CreateObject(pCurve);
        m_bStartPlaced = false;
    }
    return false;
}

void CCurveMtHelper::OnDragFinished()
{
    m_nState = StateNone;
    CVectrineView* pView = m_pTool->GetView();
    if (pView != nullptr && pView->GetSnapper() != nullptr)
        pView->GetSnapper()->ClearAxis();
}

// Takes back what OnDragStart did to the handle offsets and forgets a placed start, so without a
// working curve the next press starts afresh.
void CCurveMtHelper::RestoreHandles()
{
    m_arriving = m_savedArriving;
    m_leaving = m_savedLeaving;
    m_bExplicitHandle = m_bSavedExplicitHandle;
    m_bSavedExplicitHandle = false;
    m_bStartPlaced = false;
}

void CCurveMtHelper::CreateObject(Q2DCurve* pCurve)
{
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo);
    object->BeginCurveEdit()->Add(pCurve);
    object->EndCurveEdit();
    m_pTool->ApplyDefaults(object.Get(), pCurve->IsClosed() != FALSE);
    // The new object becomes the working curve, growing from its last point, before it is added to
    // the document.
    m_curve = object;
    m_nWorkingEnd = 2;
    CVectrineView* pView = m_pTool->GetView();
    static const CResourceString createCurve(IDS_UNDO_CREATE_CURVE);
    AddNewObject(m_pTool->GetDocument(), object.Get(), pView != nullptr ? pView->GetCurrentSpreadIndex() : 0,
                 createCurve.Get());
}

void CCurveMtHelper::OnDocumentUpdate(LPARAM hint)
{
    if (m_curve == nullptr || (hint != 0 && hint != DocHint::EndChange && hint != DocHint::EndEdit))
        return;
    CSelection* pSelection = m_pTool->GetView() != nullptr ? m_pTool->GetView()->GetSelection() : nullptr;
    const Q2DCurve* pCurve = GetCurve();
    // The working curve is kept only while it is the sole selected object and still open.
    // Otherwise Begin looks at the selection again with the same end. Closing a curve thus
    // detaches it, and the next press starts a new one.
    if (pSelection != nullptr && pSelection->GetCount() == 1 && pSelection->GetItem(0) == m_curve.Get() &&
        pCurve != nullptr && !pCurve->IsClosed())
        return;
    const int end = m_nWorkingEnd;
    ReleaseCurve();
    Begin(end);
}

// --- preview and feedback -------------------------------------------------------------------

bool CCurveMtHelper::BuildPreview(Q2DCurve& preview, INT_PTR& node) const
{
    preview.RemoveAll();
    // Without an object the preview is built from the placed start. In the custom mode's first
    // drag it stays a single node, since no segment comes of that drag.
    if (m_curve == nullptr && m_bStartPlaced) {
        preview.StartCurve(m_ptStart);
        if (m_nState == StateAddSegment || (GetMode() != ModeBezier && m_nState == StateNewCurve))
            AddSegment(m_nState == StateNewCurve ? m_ptStart : m_ptPress,
                       m_nState == StateNewCurve ? m_ptFirstHandle : m_ptCurrent, preview);
        preview.UpdateSmartPoints();
        node = m_nWorkingEnd == 1 ? 0 : preview.GetPointCount() - 1;
        return true;
    }
    const Q2DCurve* pCurve = GetCurve();
    if (pCurve == nullptr || pCurve->IsEmpty())
        return false;
    // Works on a copy, so the document's curve is untouched until the release. It is reversed as
    // in OnDragEnd, because ApplyRelease needs the working end last.
    Q2DCurve copy(*pCurve);
    if (m_nWorkingEnd == 1)
        copy.Reverse();
    const bool closing = IsClosingPoint() || m_nState == StateClose;
    ApplyRelease(copy);
    // Only the stretch that changes is drawn.
    const INT_PTR around = closing ? 0 : copy.GetPointCount() - 1;
    node = copy.GetNeighbors(around, preview);
    if (preview.GetPointCount() > 1 && (preview.GetType(1) & Q2DPR_MASK) == Q2DPR_LEAVE)
        preview.SetType(1, WORD(Q2DPR_LEAVE | Q2DNK_SHARP));
    preview.UpdateSmartPoints(FALSE);
    // Unless the curve is closing, the working end is the last point of the stretch.
    if (!closing)
        node = preview.GetPointCount() - 1;
    return true;
}

COLORREF CCurveMtHelper::GetColour() const { return m_pTool->GetObjectHandleColour(m_curve.Get()); }

void CCurveMtHelper::DrawCurve(CDC& dc, const Q2DCurve& curve, int penStyle) const
{
    Q2DArrayPoint flat;
    curve.Expand(flat, 64);
    if (flat.GetSize() < 2)
        return;
    // Flattened in spread coordinates first and converted afterwards, point by point.
    for (INT_PTR i = 0; i < flat.GetSize(); ++i)
        flat[i] = ToWindow(flat[i]);
    CPen pen(penStyle, 1, GetColour());
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Polyline(flat.GetData(), static_cast<int>(flat.GetSize()));
    // The old objects go back into the device context before the pen is destroyed at the end of
    // the function.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CCurveMtHelper::DrawIdle(CDC& dc)
{
    // With this mode, drawing the same shape a second time erases it, so the state must not change
    // between drawing and erasing.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    Q2DCurve single;
    const Q2DCurve* pCurve = GetCurve();
    // A start node without an object is shown through a temporary curve of one point, declared
    // outside this block because pCurve goes on pointing to it.
    if (pCurve == nullptr && m_bStartPlaced) {
        single.StartCurve(m_ptStart);
        pCurve = &single;
    }
    if (pCurve != nullptr && !pCurve->IsEmpty()) {
        DrawCurve(dc, *pCurve, PS_DOT);
        DrawEnds(dc, *pCurve, m_nWorkingEnd == 1 ? 0 : pCurve->GetPointCount() - 1, true);
        DrawHandles(dc, *pCurve, m_nWorkingEnd == 1 ? 0 : pCurve->GetPointCount() - 1);
    }
    dc.SetROP2(oldRop);
}

void CCurveMtHelper::DrawDrag(CDC& dc)
{
    Q2DCurve preview;
    INT_PTR node = 0;
    if (!BuildPreview(preview, node))
        return;
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    if (preview.GetPointCount() > 1)
        DrawCurve(dc, preview, PS_SOLID);
    DrawEnds(dc, preview, node, m_bStartPlaced);
    DrawHandles(dc, preview, node);
    dc.SetROP2(oldRop);
}

void CCurveMtHelper::DrawEnds(CDC& dc, const Q2DCurve& curve, INT_PTR node, bool bothEnds)
{
    const INT_PTR n = curve.GetPointCount();
    if (n == 0)
        return;
    CPen pen(PS_SOLID, 1, GetColour());
    CBrush brush(GetColour());
    // Filled squares mark the working end and hollow ones the other. Rectangle leaves out its
    // right and bottom edges, so a hollow square centred on 50 covers 47 to 53.
    auto square = [&](const CPoint& at, bool filled) {
        const CPoint w = ToWindow(at);
        CPen* pOldPen = filled ? static_cast<CPen*>(dc.SelectStockObject(NULL_PEN)) : dc.SelectObject(&pen);
        CGdiObject* pOldBrush = filled ? dc.SelectObject(&brush) : dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(w.x - 3, w.y - 3, w.x + 4, w.y + 4);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    };
    if (!m_pTool->IsDragging()) {
        if ((n > 1 && bothEnds) || m_nWorkingEnd == 1)
            square(curve.GetPoint(0), m_nWorkingEnd == 1);
        if ((n > 1 && bothEnds) || m_nWorkingEnd == 2)
            square(curve.GetPoint(n - 1), m_nWorkingEnd == 2);
        return;
    }
    if (m_nState == StateClose) {
        square(curve.GetPoint(node < n ? node : n - 1), true);
        return;
    }
    if (GetMode() == ModeBezier)
        square(curve.GetPoint(n - 1), true);
    // The far end is taken from the real curve, because the preview may hold only the stretch that
    // changes.
    const Q2DCurve* pCurve = GetCurve();
    if (pCurve != nullptr && GetFarEnd() >= 0)
        square(pCurve->GetPoint(GetFarEnd()), false);
    else if (m_bStartPlaced)
        square(m_ptStart, false);
}

void CCurveMtHelper::DrawHandles(CDC& dc, const Q2DCurve& curve, INT_PTR node)
{
    const INT_PTR n = curve.GetPointCount();
    CPen pen(PS_DOT, 1, GetColour());
    CBrush brush(GetColour());
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectObject(&brush);
    auto handle = [&](const CPoint& from, const CPoint& to) {
        const CPoint a = ToWindow(from), b = ToWindow(to);
        dc.MoveTo(a);
        dc.LineTo(b);
        dc.Ellipse(b.x - 2, b.y - 2, b.x + 3, b.y + 3);
    };
    // Only the start node exists, so its handle and the mirrored one are both drawn from the
    // stored points.
    if (n < 2 && m_bStartPlaced) {
        handle(m_ptStart, m_ptFirstHandle);
        handle(m_ptStart, Mirror(m_ptFirstHandle, m_ptStart));
    } else if (node >= 0 && node < n) {
        const CPoint at = curve.GetPoint(node);
        // A handle counts only if the points for a whole cubic lie on that side of the node, which
        // also keeps the index inside the curve.
        const bool before = node >= 3 && (curve.GetType(node - 1) & Q2DPR_MASK) == Q2DPR_ARRIVE;
        const bool after = node + 3 < n && (curve.GetType(node + 1) & Q2DPR_MASK) == Q2DPR_LEAVE;
        if (before)
            handle(at, curve.GetPoint(node - 1));
        if (after)
            handle(at, curve.GetPoint(node + 1));
        // An open end stores just its arriving handle. The leaving one is worked out here,
        // mirrored for a symmetric node or taken from m_leaving for a cusp, which is where the
        // custom mode's HitEndHandle looks for it.
        if (before && !after) {
            if (curve.GetPointMoveType(node - 1) == Q2DNK_SYMMETRIC)
                handle(at, Mirror(curve.GetPoint(node - 1), at));
            else if (m_bExplicitHandle)
                handle(at, at + m_leaving);
        }
    }
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

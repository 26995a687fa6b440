/*
 * Draws eight handles around the selection's box, finds the one under the pointer and turns a drag
 * of it into a scale of the selected objects. HitTest records the handle, OnPress starts a
 * HitResize drag, OnDragStart captures the outline, OnDragUpdate rebuilds m_ltResize, DrawFeedback
 * shows the outline through it and OnDragEnd passes the scale to MoveSelection. Drags with another
 * hit code go to CBaseMt. The box, the handle positions and m_ltResize are in the selection's own
 * coordinates, so drawing and hit testing add the selection's transform first and the spread's
 * after it.
 */
#include "tools/SelectMt.h"

#include "Vectrine/ToolsRes.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/DoRect.h"
#include "model/objects/GroupDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocChangeScope.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CSelectMt, CBaseMt)

int CSelectMt::ScaleAnchorOf(int handle)
{
    // Handles run clockwise while the anchors run row by row without a centre: handle 3, right
    // middle, is anchor 4, and handle 7, left middle, is anchor 3. An index outside the eight,
    // such as the -1 of no hit, gives -1.
    static constexpr int kAnchors[HandleCount] = { 0, 1, 2, 4, 7, 6, 5, 3 };
    return handle >= 0 && handle < HandleCount ? kAnchors[handle] : -1;
}

void CSelectMt::GetHandlePositions(CSelection& selection, CPoint positions[HandleCount], bool enabled[HandleCount])
{
    // The box with lines first: it works out bounds not yet worked out in
    // the same pass over the objects (it is kept only with them).
    const CRect box = selection.GetBox(true);
    // The handles sit on the box with lines, but this one decides which are enabled, because it is
    // the box that a resize scales. A flat shape 500 wide and 0 high has only handles 3 and 7
    // enabled, and neither of them if it holds a 3-D rotation.
    const CRect size = selection.GetBox(false);
    // In 64 bits: a box may span the whole coordinate range.
    const CPoint mid = DoRect::Centre(box);
    positions[0] = CPoint(box.left, box.top);
    positions[1] = CPoint(mid.x, box.top);
    positions[2] = CPoint(box.right, box.top);
    positions[3] = CPoint(box.right, mid.y);
    positions[4] = CPoint(box.right, box.bottom);
    positions[5] = CPoint(mid.x, box.bottom);
    positions[6] = CPoint(box.left, box.bottom);
    positions[7] = CPoint(box.left, mid.y);
    const bool wide = DoRect::Width(size) >= 2;
    const bool high = DoRect::Height(size) >= 2;
    // A 3-D rotation only scales evenly.
    const bool has3d = selection.Holds3dRotation();
    for (int corner : { 0, 2, 4, 6 })
        enabled[corner] = wide && high;
    enabled[3] = enabled[7] = wide && !has3d;
    enabled[1] = enabled[5] = high && !has3d;
}

void CSelectMt::Activate(CVectrineView* pView)
{
    // Every view repaints: the handles appear.
    if (m_pDoc != nullptr && pView != nullptr && pView->GetSafeHwnd() != nullptr) {
        // The scope contains no change; opening and closing it is enough to make the views
        // repaint.
        CDocChangeScope repaint(*m_pDoc);
    }
    CBaseMt::Activate(pView);
}

// The plain CSelectMt is wanted unless the selected objects agree on another class. The comparison
// uses the runtime class of this object, so a derived pointer tool hands back to the plain one
// once its objects are no longer selected, and a tool that is already the right one does not
// switch again.
bool CSelectMt::AdaptToSelection(CVectrineView* pView)
{
    if (pView == nullptr)
        return true;
    CRuntimeClass* pWanted = RUNTIME_CLASS(CSelectMt);
    CSelection* pSelection = pView->GetSelection();
    if (pSelection != nullptr)
        if (CRuntimeClass* pAgreed = pSelection->GetAgreedSelectTool())
            pWanted = pAgreed;
    if (pWanted != GetRuntimeClass())
        pView->SetToolByClass(pWanted);
    return true;
}

int CSelectMt::HitTestHandle(const CPoint& layout)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return -1;
    CPoint positions[HandleCount];
    bool enabled[HandleCount];
    GetHandlePositions(*pSelection, positions, enabled);
    // Appended transforms apply in the order they are added: own coordinates to spread first,
    // spread to layout second. Swapping the two lines would misplace the handles of a rotated or
    // scaled selection.
    Q2DLtGeneral toLayout = pSelection->GetTransform();
    toLayout += GetSpreadToLayout(pSelection->GetSpreadIndex());
    for (int i = 0; i < HandleCount; ++i) {
        if (!enabled[i])
            continue;
        CPoint at = positions[i];
        toLayout.ApplyTo(at);
        // The first enabled handle within reach wins, so where handles crowd together on a small
        // box the lower index is taken.
        if (IsClose(at, layout, 6))
            return i;
    }
    return -1;
}

void CSelectMt::HitTest(UINT flags, const CPoint& layout)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // With a locked object in the selection the handles are never hit; DrawHandles shows this by
    // filling them grey.
    if (pSelection != nullptr && !pSelection->AnyLocked()) {
        m_nHandle = HitTestHandle(layout);
        if (m_nHandle != -1) {
            m_nHitCode = HitHandle;
            m_pView->UpdateMouseFeedback(3);
            return;
        }
    }
    CBaseMt::HitTest(flags, layout);
}

void CSelectMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_nHitCode == HitHandle) {
        // The drag gets a hit code of its own, while m_nHandle from the hit test goes on naming
        // the handle until the drag ends.
        BeginDrag(HitResize, flags, layout);
        return;
    }
    CBaseMt::OnPress(flags, layout);
}

void CSelectMt::OnDragStart()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_nHitCode == HitResize && pSelection != nullptr) {
        m_resizeOutline = Q2DPolyPolyCurve();
        // Taken without the selection's transform, because DrawFeedback applies m_ltResize first
        // and that transform after it. An outline already transformed would be scaled along the
        // wrong axes when the selection is rotated.
        pSelection->GetOutlineUntransformed(m_resizeOutline);
        const CRect box = pSelection->GetBox(false);
        CPoint anchor(box.left, box.top);
        // The anchor is the corner opposite the dragged one: handle 0, top left, pins the bottom
        // right. Handle 4 keeps the top left set above. The side handles keep it too, but
        // GetResizedBox constrains the proportions for corners only.
        switch (m_nHandle) {
        case 0: anchor = CPoint(box.right, box.bottom); break;
        case 2: anchor = CPoint(box.left, box.bottom); break;
        case 6: anchor = CPoint(box.right, box.top); break;
        default: break;
        }
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->SetAnchorAndRatio(anchor, box.Width(), box.Height());
        m_ltResize.SetToIdentity();
    } else {
        CBaseMt::OnDragStart();
    }
    // Set for moves and resizes alike; OnDragEnd sets it back to false on both of its paths.
    if (pSelection != nullptr)
        pSelection->Set3dEffects(true);
}

void CSelectMt::SnapEdge(CRect& rect, int edge)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CViewSnapper* pSnapper = m_pView != nullptr ? m_pView->GetSnapper() : nullptr;
    if (pSelection == nullptr || pSnapper == nullptr)
        return;
    // The snapper takes an upright rectangle in spread coordinates. Under rotation or shear the
    // box has no upright edges there, so rect is left as it is; otherwise it is mapped out,
    // snapped and mapped back by the inverse.
    const Q2DLtGeneral transform = pSelection->GetTransform();
    if (transform.IsRotateOrShear())
        return;
    CRect mapped = rect;
    transform.ApplyTo(mapped);
    pSnapper->SnapRectEdge(mapped, pSelection->GetSpreadIndex(), edge);
    transform.GetInverse().ApplyTo(mapped);
    rect = mapped;
}

// Adds the whole offset since the press to the unchanged box, so rounding does not build up from
// one update to the next. Handle 3 on a box from 0 to 100 with an offset of (20, 5) moves the
// right edge to 120, before snapping, and leaves top and bottom alone. The caller must make sure
// that there is a view with a selection and that m_nHandle is 0 to 7.
CRect CSelectMt::GetResizedBox(UINT flags)
{
    CSelection* pSelection = m_pView->GetSelection();
    Q2DLtGeneral toBox = GetLayoutToSpread(pSelection->GetSpreadIndex());
    toBox += pSelection->GetTransform().GetInverse();
    CSize offset = m_ptDragCurrent - m_ptDragStart;
    toBox.ApplyTo(offset);
    CRect box = pSelection->GetBox(false);
    // Edges each handle moves and snaps, in order: 0 top, 1 left, 2 right, 3 bottom.
    struct Moves { bool left, top, right, bottom; };
    static constexpr Moves kMoves[HandleCount] = {
        { true, true, false, false }, { false, true, false, false }, { false, true, true, false },
        { false, false, true, false }, { false, false, true, true }, { false, false, false, true },
        { true, false, false, true }, { true, false, false, false },
    };
    const Moves& m = kMoves[m_nHandle];
    if (m.left)
        box.left += offset.cx;
    if (m.right)
        box.right += offset.cx;
    if (m.top)
        box.top += offset.cy;
    if (m.bottom)
        box.bottom += offset.cy;
    if (m.left)
        SnapEdge(box, 1);
    if (m.right)
        SnapEdge(box, 2);
    if (m.top)
        SnapEdge(box, 0);
    if (m.bottom)
        SnapEdge(box, 3);
    // Corners have even indices. The proportions are applied after the snapping, so that no later
    // snap can upset them.
    const bool corner = m_nHandle % 2 == 0;
    if (corner) {
        CPoint moved(m.left ? box.left : box.right, m.top ? box.top : box.bottom);
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ConstrainAspect(moved, flags);
        (m.left ? box.left : box.right) = moved.x;
        (m.top ? box.top : box.bottom) = moved.y;
    }
    return box;
}

void CSelectMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode != HitResize) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const CRect box = pSelection->GetBox(false);
    const CRect resized = GetResizedBox(flags);
    m_nScaleAnchor = ScaleAnchorOf(m_nHandle);
    // Maps the old box onto the new one: 100 wide becoming 150 wide is a horizontal factor of 1.5.
    // It is set afresh on each update and does not build on the previous value.
    m_ltResize.Set(resized, box);
}

void CSelectMt::OnDragEnd(UINT flags)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_nHitCode == HitResize && pSelection != nullptr && pSelection->GetCount() > 0) {
        // The scale about the anchor, in spread coordinates: undo the
        // selection's own transform, scale the box, put the transform back.
        Q2DLtGeneral scale = pSelection->GetTransform().GetInverse();
        scale += m_ltResize;
        scale += pSelection->GetTransform();
        // This path returns before the last lines of the method, so it has to switch the effects
        // off itself.
        pSelection->Set3dEffects(false);
        MoveSelection(scale, IDS_TOOL_RESIZE);
        return;
    }
    CBaseMt::OnDragEnd(flags);
    if (pSelection != nullptr)
        pSelection->Set3dEffects(false);
}

bool CSelectMt::OnDragFinished()
{
    // The resize state is dropped before the base class finishes the drag, so neither the outline
    // nor the scale can reach the next one.
    m_resizeOutline = Q2DPolyPolyCurve();
    m_ltResize.SetToIdentity();
    if (m_pView != nullptr)
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ClearAxis();
    return CBaseMt::OnDragFinished();
}

// --- drawing ----------------------------------------------------------------------------

void CSelectMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (m_bDragging && m_nHitCode == HitResize) {
        if (hdc == nullptr || pSelection == nullptr)
            return;
        // The scale comes first because it is in the selection's own coordinates; the selection's
        // transform, spread to layout and layout to window follow in that order.
        Q2DLtGeneral toWindow = m_ltResize;
        toWindow += pSelection->GetTransform();
        toWindow += GetSpreadToLayout(pSelection->GetSpreadIndex());
        toWindow += pView->m_ltLayoutToWindow;
        DrawOutline(*CDC::FromHandle(hdc), m_resizeOutline, toWindow, m_handleColour);
        return;
    }
    if (m_bDragging) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    if (pSelection == nullptr || pSelection->GetCount() == 0 || hdc == nullptr)
        return;
    if (pView->GetFeedbackSuspendCount() > 0) {
        // A selection shown by its bounds has feedback only along them.
        if (pSelection->GetCount() > kMostOutlinedObjects)
            OnSelectionFrameChanged(pSelection, 6);
        else
            OnSelectionChanged(pSelection, 6);
        return;
    }
    CDC& dc = *CDC::FromHandle(hdc);
    // The handles are drawn last so that their filled squares cover the frame and the outlines.
    DrawHandleFrame(*pSelection, dc);
    DrawSelection(&dc, 2);
    DrawHandles(*pSelection, dc);
}

void CSelectMt::DrawHandleFrame(CSelection& selection, CDC& dc)
{
    if (selection.GetCount() == 0 || !IsSpreadVisible(selection.GetSpreadIndex()))
        return;
    CPoint positions[HandleCount];
    bool enabled[HandleCount];
    GetHandlePositions(selection, positions, enabled);
    Q2DLtGeneral toWindow = selection.GetTransform();
    toWindow += GetSpreadToLayout(selection.GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    POINT frame[HandleCount + 1];
    // The ninth point repeats the first to close the polyline. Mapping points instead of a
    // rectangle keeps the frame right for a rotated or sheared selection.
    for (int i = 0; i <= HandleCount; ++i)
        frame[i] = positions[i % HandleCount];
    toWindow.ApplyTo(frame, HandleCount + 1);
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    dc.Polyline(frame, HandleCount + 1);
    dc.SelectObject(pOldPen);
}

void CSelectMt::DrawHandles(CSelection& selection, CDC& dc)
{
    if (selection.GetCount() == 0 || !IsSpreadVisible(selection.GetSpreadIndex()))
        return;
    CPoint positions[HandleCount];
    bool enabled[HandleCount];
    GetHandlePositions(selection, positions, enabled);
    Q2DLtGeneral toWindow = selection.GetTransform();
    toWindow += GetSpreadToLayout(selection.GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    CBrush white(RGB(255, 255, 255));
    // Held as CGdiObject because SelectStockObject returns that type, while SelectObject returns a
    // CBrush that converts to it.
    CGdiObject* pOldBrush = selection.AnyLocked() ? dc.SelectStockObject(LTGRAY_BRUSH) : dc.SelectObject(&white);
    CPen pen(PS_SOLID, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    for (int i = 0; i < HandleCount; ++i) {
        if (!enabled[i])
            continue;
        CPoint at = positions[i];
        toWindow.ApplyTo(at);
        // Rectangle leaves out its right and bottom edges, so a handle at x 100 covers the pixels
        // 97 to 102.
        dc.Rectangle(at.x - 3, at.y - 3, at.x + 3, at.y + 3);
    }
    // Both old objects go back before the pen and the white brush are destroyed, since GDI should
    // not delete an object still selected into a DC.
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

void CSelectMt::FillContextToolbarIds()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // A single object gets the list below; an empty or multiple selection gets the ids of the base
    // class.
    if (pSelection != nullptr && pSelection->GetCount() == 1) {
        for (UINT id : { 1199u, 183u, 0u, 184u })
            AddContextToolbarId(id);
        return;
    }
    CBaseMt::FillContextToolbarIds();
}

// --- cursor, status and selection box ---------------------------------------------------

HCURSOR CSelectMt::GetSizingCursor(int angle, int rotationHundredths)
{
    // The rotation comes in hundredths of a degree. A sizing arrow looks the same after half a
    // turn, so -4500 becomes -45 and then 135.
    int rotation = rotationHundredths / 100;
    if (rotation < 0)
        rotation += 180;
    int c = angle + rotation;
    if (c > 360)
        c -= 360;
    // Rounds to the nearest step of 45 degrees. Handle 0 has angle 45; with a rotation of 90 that
    // makes 135, so k is 3 and the arrow runs from bottom left to top right. The -45 of handle 2
    // without rotation gives -1, which takes the same default.
    const int k = static_cast<int>(std::lround(c / 45.0));
    const bool helpful = CPreferences::View().IsHelpfulCursors();
    UINT own = 0;
    LPCTSTR system = IDC_SIZENESW;
    switch (k) {
    case 0:
    case 4: own = 201; system = IDC_SIZENS; break;
    case 1:
    case 5: own = 202; system = IDC_SIZENWSE; break;
    case 2:
    case 6: own = 203; system = IDC_SIZEWE; break;
    default: own = 204; break;
    }
    HCURSOR cursor = helpful && AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // If the program's own cursor is switched off or cannot be loaded, the system arrow for the
    // same direction is used.
    return cursor != nullptr ? cursor : ::LoadCursor(nullptr, system);
}

bool CSelectMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode == HitNothing) {
        cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(144) : nullptr;
        if (cursor == nullptr)
            cursor = ::LoadCursor(nullptr, IDC_ARROW);
        return true;
    }
    if (m_nHitCode == HitHandle || m_nHitCode == HitResize) {
        // Indexed by handle; opposite handles share an angle, and 0 stands for the vertical arrow.
        static constexpr int kAngles[HandleCount] = { 45, 0, -45, 90, 45, 0, -45, 90 };
        CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
        const int rotation = pSelection != nullptr ? pSelection->GetRotation() : 0;
        cursor = GetSizingCursor(m_nHandle >= 0 ? kAngles[m_nHandle] : 0, static_cast<short>(rotation));
        return true;
    }
    return CBaseMt::GetCursor(cursor);
}

bool CSelectMt::GetStatusText(CString& text, CSelectionBox& box)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_nHitCode == HitSelection && pSelection != nullptr) {
        CString more;
        more.LoadString(IDS_TOOL_SELECTION_MOVE);
        box.FormatStatus(text, pSelection->GetDescription(), GetSpreadToRuler());
        text += L". " + more;
        // Only the first object decides on the hint, so a group further on in the selection does
        // not add it.
        if (pSelection->GetCount() > 0 && pSelection->GetItem(0)->IsKindOf(RUNTIME_CLASS(CGroupDo))) {
            more.LoadString(IDS_TOOL_GROUP_HINT);
            text += L" " + more;
        }
        return true;
    }
    if (m_nHitCode == HitHandle || m_nHitCode == HitResize) {
        CString resize;
        resize.LoadString(IDS_TOOL_RESIZE);
        box.FormatStatus(text, resize, GetSpreadToRuler());
        return true;
    }
    return CBaseMt::GetStatusText(text, box);
}

bool CSelectMt::SetupSelectionBox(CSelectionBox& box)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_nHitCode == HitResize && m_bDragging && pSelection != nullptr) {
        pSelection->SetupSelectionBox(box, nullptr);
        CRect resized = pSelection->GetBox(false);
        m_ltResize.ApplyTo(resized);
        // Dragging a handle past the opposite edge turns the box inside out: a left of 0 with a
        // right of -20 becomes -20 to 0.
        resized.NormalizeRect();
        box.m_box = resized;
        box.m_transform = pSelection->GetTransform();
        return true;
    }
    return CBaseMt::SetupSelectionBox(box);
}

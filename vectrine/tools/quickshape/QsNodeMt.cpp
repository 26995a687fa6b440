/*
 * Lets the user reshape the selected QuickShape by dragging handles along tracks drawn beside its
 * box. HitTest picks a handle, OnPress starts the adjusting drag, and OnDragStart clones the
 * shape. Updates change only the clone, which is shown as an inverted outline or rendered in full;
 * the release copies the one dragged value back inside an edit scope. OnDragFinished then repaints
 * and drops the clone. Tracks and handle positions are computed in the shape's own units and
 * converted through ShapeToLayout, and events that concern no handle go to the node tool's
 * versions.
 */
#include "tools/quickshape/QsNodeMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/settings/Preferences.h"
#include "model/document/VectrineDoc.h"
#include "model/document/SpreadRect.h"
#include "model/undo/DocEditScope.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/ToolText.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "view/QGdiDrawContext.h"
#include "view/VectrineView.h"

#include <Q2DDblSize.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CQsNodeMt, CBaseMt)

namespace {

constexpr int kQsTrackGap = 7;
constexpr UINT kQsHandleCursor = 212;

} // namespace

CQsNodeMt::CQsNodeMt() = default;

CQsNodeMt::~CQsNodeMt() = default;

// The shape is looked up in the selection on each call and not kept, so a change of selection
// cannot leave an outdated pointer in the tool.
CQShapeDo* CQsNodeMt::GetSelectedShape() const
{
    return CQuickShapeSelectMt::GetSingleQShapeDo(m_pView != nullptr ? m_pView->GetSelection() : nullptr);
}

// During an adjusting drag this is the edited copy, so labels and handles follow the drag while
// the document's shape is still unchanged.
CQShapeDo* CQsNodeMt::GetShape() const { return m_pCopy ? m_pCopy.Get() : GetSelectedShape(); }

bool CQsNodeMt::CanEdit(CSelection& selection) { return CQuickShapeSelectMt::GetSingleQShapeDo(&selection) != nullptr; }

// The order matters: first the shape's own transform into the spread, then the spread's into the
// layout. Callers take the inverse to bring mouse distances back into shape units.
Q2DLtGeneral CQsNodeMt::ShapeToLayout(const CQShapeDo& shape) const
{
    Q2DLtGeneral transform = shape.GetTransform();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    transform += GetSpreadToLayout(pSelection != nullptr ? pSelection->GetSpreadIndex() : 0);
    return transform;
}

// The result is a line stored as a rectangle, its corners being the two ends. One side is zero, so
// CRect's emptiness test would call it empty.
CRect CQsNodeMt::GetTrack(const CQShapeDo& shape, int n) const
{
    CRect box = shape.GetDesignRect();
    box.NormalizeRect();
    // The gap is a few window pixels, whatever the zoom and the shape's size.
    int gap = kQsTrackGap;
    if (m_pView != nullptr) {
        // The pixel gap is measured along both window axes and taken back into shape units. If 7
        // pixels are 7000 layout units and the shape is stretched by 2 across and 1 down, the
        // lengths are 3500 and 7000. The larger is used, so the track stands at least 7 pixels off
        // on either axis, here 14 at the left and right sides.
        const Q2DLtGeneral toShape = ShapeToLayout(shape).GetInverse();
        const double pixels = m_pView->WindowToLayoutLength(kQsTrackGap);
        Q2DDblSize across(pixels, 0.0), down(0.0, pixels);
        toShape.ApplyTo(across);
        toShape.ApplyTo(down);
        gap = static_cast<int>(std::lround(std::max(std::hypot(across.cx, across.cy), std::hypot(down.cx, down.cy))));
    }
    // Tracks 1, 2 and 3 run along the top, right and bottom of the box, and any other number along
    // the left. With the box (0, 0, 1000, 500) and a gap of 100, track 2 is the line x = 1100 from
    // y = 0 to 500.
    switch (shape.GetHandleTrack(n)) {
    case 1:
        return CRect(box.left, box.top - gap, box.right, box.top - gap);
    case 2:
        return CRect(box.right + gap, box.top, box.right + gap, box.bottom);
    case 3:
        return CRect(box.left, box.bottom + gap, box.right, box.bottom + gap);
    default:
        return CRect(box.left - gap, box.top, box.left - gap, box.bottom);
    }
}

// Without a selected shape the answer is (0, 0), which is also a possible point, so callers check
// for a shape first.
CPoint CQsNodeMt::GetHandleLayoutPoint(int n) const
{
    CQShapeDo* pShape = GetSelectedShape();
    if (pShape == nullptr)
        return CPoint(0, 0);
    CPoint at = pShape->GetHandlePoint(n, GetTrack(*pShape, n));
    ShapeToLayout(*pShape).ApplyTo(at);
    return at;
}

bool CQsNodeMt::AdaptToSelection(CVectrineView* pView)
{
    if (pView != nullptr && pView->GetTool() == this) {
        // The old ids are cleared before the new ones are added; otherwise those of the previous
        // shape would stay in the list.
        ResetContextToolbarIds();
        FillContextToolbarIds();
    }
    return false;
}

void CQsNodeMt::FillContextToolbarIds()
{
    std::vector<UINT> ids;
    CQuickShapeSelectMt::FillQuickShapeIds(GetSelectedShape(), ids);
    for (UINT id : ids)
        AddContextToolbarId(id);
}

void CQsNodeMt::UpdateContextControls() { CQuickShapeSelectMt::UpdateQuickShapeControls(GetSelectedShape()); }

void CQsNodeMt::OnEscape(CVectrineView* pView)
{
    SendCommand(ID_QS_ABANDON_EDIT);
    CNodeMt::OnEscape(pView);
}

// Handles are tested before the node tool gets its turn, so a handle wins over whatever lies
// beneath it. Where two handles overlap, the one with the lower index is taken.
void CQsNodeMt::HitTest(UINT flags, const CPoint& layout)
{
    CQShapeDo* pShape = GetSelectedShape();
    for (int n = 0; pShape != nullptr && n < pShape->GetHandleCount(); ++n) {
        if (IsClose(GetHandleLayoutPoint(n), layout, 6)) {
            m_nHandle = n;
            m_nHitCode = HitHandle;
            m_pView->UpdateMouseFeedback(3);
            return;
        }
    }
    // Forgets the last handle, so that the index does not outlive the pointer's stay on it.
    m_nHandle = -1;
    CNodeMt::HitTest(flags, layout);
}

void CQsNodeMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_nHitCode == HitHandle) {
        // m_nHandle is left as HitTest set it and names the dragged handle until the release.
        BeginDrag(HitAdjust, flags, layout);
        return;
    }
    CNodeMt::OnPress(flags, layout);
}

void CQsNodeMt::OnDragStart()
{
    CQShapeDo* pShape = GetSelectedShape();
    if (m_nHitCode != HitAdjust || pShape == nullptr) {
        CNodeMt::OnDragStart();
        return;
    }
    // The drag edits this clone. The shape in the document stays as it was and serves as the fixed
    // reference for each update.
    m_pCopy = static_cast<CQShapeDo*>(pShape->Clone());
    m_drawn = CRect(0, 0, 0, 0);
    // The view's buffer without the selection: the copy is drawn over it.
    m_pView->RenderWithoutSelection();
    CRect changed(0, 0, 0, 0);
    m_pCopy->Toggle3dEffects(&changed, true);
}

void CQsNodeMt::OnDragUpdate(UINT flags)
{
    CQShapeDo* pShape = GetSelectedShape();
    if (m_nHitCode != HitAdjust || !m_pCopy || pShape == nullptr || m_nHandle < 0) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    // Track and starting point come from the unchanged shape, and the whole distance since the
    // press is added each time. Rounding therefore does not pile up, and going back to the press
    // point brings back the old handle position.
    const CRect track = GetTrack(*pShape, m_nHandle);
    CPoint at = pShape->GetHandlePoint(m_nHandle, track);
    // The drag as a move of the shape's own units.
    CSize move = m_ptDragCurrent - m_ptDragStart;
    // The distance is turned into shape units: on a shape enlarged twice, a move of 4000 layout
    // units becomes 2000.
    ShapeToLayout(*m_pCopy).GetInverse().ApplyTo(move);
    at += move;
    m_pCopy->SetHandleFromPoint(m_nHandle, track, at);
}

void CQsNodeMt::OnDragEnd(UINT flags)
{
    CQShapeDo* pShape = GetSelectedShape();
    if (m_nHitCode != HitAdjust) {
        CNodeMt::OnDragEnd(flags);
        return;
    }
    // A handle let go where it was taken changes nothing.
    if (m_ptDragCurrent == m_ptDragStart || pShape == nullptr || !m_pCopy || m_pDoc == nullptr || m_nHandle < 0)
        return;
    // Declared before the scope, which receives its address, so the string is destroyed after it.
    const CString description = LoadToolText(IDS_QS_EDIT) + pShape->GetTypeName();
    CDocEditScope scope(*m_pDoc, &description);
    // Only the dragged handle's value is taken over; other changes made to the clone for display
    // do not reach the document.
    pShape->SetHandleValue(m_nHandle, m_pCopy->GetHandleValue(m_nHandle));
    if (CSelection* pSelection = m_pView->GetSelection())
        pSelection->SetDirty();
}

// The clone survives OnDragEnd because its bounds are needed here: what was drawn during the drag
// may reach beyond the shape's final bounds. If it were kept any longer, GetShape would go on
// returning it in place of the selected shape.
bool CQsNodeMt::OnDragFinished()
{
    if (m_nHitCode != HitAdjust)
        return CNodeMt::OnDragFinished();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection != nullptr && m_pCopy) {
        m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), m_pCopy->GetBoundsRect(2)));
        m_pView->InvalidateSelection();
    }
    m_pCopy.Reset();
    m_drawn = CRect(0, 0, 0, 0);
    return false;
}

void CQsNodeMt::OnDoubleClick(const CPoint&)
{
    CQShapeDo* pShape = GetSelectedShape();
    if (pShape == nullptr || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(IDS_QS_EDIT) + pShape->GetTypeName();
    CDocEditScope scope(*m_pDoc, &description);
    // On a handle only that one is named; elsewhere -1 is passed instead of an index.
    pShape->ResetHandles(m_nHitCode == HitHandle ? m_nHandle : -1);
    if (CSelection* pSelection = m_pView->GetSelection())
        pSelection->SetDirty();
    m_pView->InvalidateSelection();
}

// Tracks are computed from the selected shape and handle positions from the shape passed in.
// During a drag that is the clone, so the track stands still while its handle slides along it.
void CQsNodeMt::DrawHandles(CDC& dc, const CQShapeDo& shape, bool currentOnly)
{
    CQShapeDo* pSelected = GetSelectedShape();
    if (pSelected == nullptr)
        return;
    Q2DLtGeneral toWindow = ShapeToLayout(*pSelected);
    toWindow += m_pView->m_ltLayoutToWindow;
    CPen trackPen(PS_SOLID, 1, GetObjectHandleColour(pSelected));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    // With R2_NOTXORPEN a white brush leaves the pixels as they are and a black pen inverts them.
    // The handle is therefore a see-through square whose outline shows on any background, and a
    // second drawing removes it.
    CBrush white(RGB(255, 255, 255));
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CPen* pOldPen = dc.SelectObject(&trackPen);
    CBrush* pOldBrush = dc.SelectObject(&white);
    for (int n = 0; n < shape.GetHandleCount(); ++n) {
        if (currentOnly && n != m_nHandle)
            continue;
        const CRect track = GetTrack(*pSelected, n);
        POINT ends[2] = { { track.left, track.top }, { track.right, track.bottom } };
        toWindow.ApplyTo(ends, 2);
        dc.SelectObject(&trackPen);
        dc.MoveTo(ends[0]);
        dc.LineTo(ends[1]);
        // Cross lines at both ends, across the track.
        const bool horizontal = std::abs(ends[1].x - ends[0].x) >= std::abs(ends[1].y - ends[0].y);
        // LineTo leaves out its last pixel, so running from -3 to +4 gives seven pixels centred on
        // the track. The direction is judged in window pixels, so the cross lines also suit a
        // turned shape.
        for (const POINT& end : ends) {
            if (horizontal) {
                dc.MoveTo(end.x, end.y - 3);
                dc.LineTo(end.x, end.y + 4);
            } else {
                dc.MoveTo(end.x - 3, end.y);
                dc.LineTo(end.x + 4, end.y);
            }
        }
        CPoint at = shape.GetHandlePoint(n, track);
        toWindow.ApplyTo(at);
        dc.SelectObject(&black);
        // Rectangle leaves out its right and bottom edges, so this covers six pixels each way,
        // from -3 to +2.
        dc.Rectangle(at.x - 3, at.y - 3, at.x + 3, at.y + 3);
    }
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    dc.SetROP2(oldRop);
}

void CQsNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // A drag that belongs to the node tool is drawn by its own code; the return further down then
    // keeps the handles off the screen.
    if (m_bDragging && m_nHitCode != HitAdjust)
        CNodeMt::DrawFeedback(pView, pScreen, erasing);
    CQShapeDo* pShape = GetShape();
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (pShape == nullptr || pSelection == nullptr || hdc == nullptr || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    if (m_bDragging && m_nHitCode == HitAdjust) {
        // Full rendering needs the view's own screen, whose buffer DrawRealTime copies from. Any
        // other target gets the outline.
        if (CPreferences::Tools().IsRealTimeEditing() && pScreen == &pView->GetScreen()) {
            DrawRealTime(*pView, *pScreen, pSelection->GetSpreadIndex());
            return;
        }
        // The edited copy as an outline (each step draws it, the next takes
        // it off again).
        Q2DPolyPolyCurve outline;
        m_pCopy->GetCurves(&outline);
        Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
        toWindow += pView->m_ltLayoutToWindow;
        CPen pen(PS_SOLID, 1, GetObjectHandleColour(pShape));
        CPen* pOldPen = dc.SelectObject(&pen);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        const int oldRop = dc.SetROP2(R2_NOTXORPEN);
        ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
        dc.SetROP2(oldRop);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
        // Within a drag step only the moving handle is drawn. The others do not change, and
        // inverting them again would make them vanish.
        DrawHandles(dc, *pShape, m_bInDragStep);
        return;
    }
    if (m_bDragging)
        return;
    if (pView->GetFeedbackSuspendCount() > 0) {
        OnSelectionChanged(pSelection, 6);
        return;
    }
    DrawHandles(dc, *pShape, false);
    DrawSelection(&dc, 2);
}

void CQsNodeMt::DrawRealTime(CVectrineView& view, QuarnGDI::CScreenRC& screen, int spread)
{
    // Taking the feedback off only notes where the copy was: the next
    // drawing covers that area too, so nothing of the old shape stays.
    if (view.GetFeedbackSuspendCount() > 0) {
        m_drawn = m_pCopy->GetBoundsRect(2);
        return;
    }
    // Covers the clone's present and noted bounds together: 100 to 200 now and 150 to 260 before
    // give 100 to 260 across. The note is used once and then cleared.
    CRect area = m_pCopy->GetBoundsRect(2);
    if (!m_drawn.IsRectEmpty())
        area.UnionRect(area, m_drawn);
    m_drawn = CRect(0, 0, 0, 0);
    Q2DLtGeneral toWindow = GetSpreadToLayout(spread);
    toWindow += view.m_ltLayoutToWindow;
    // Takes the rectangle that encloses the converted area, so a turned view transform does not
    // cut off corners.
    toWindow.ApplyToMaxRect(area);
    // Room for the tracks beside the box and their handles.
    area.InflateRect(kQsTrackGap + 5, kQsTrackGap + 5);
    CRect client;
    view.GetClientRect(&client);
    // Nothing to draw when the area lies wholly outside the window.
    if (!area.IntersectRect(area, client))
        return;
    HDC hdc = screen.GetDeviceDC();
    // The drawing under the shape comes from the view's buffer, which
    // holds everything but the selection during the drag.
    const HDC buffer = screen.AttachBitmapDC();
    // All drawing goes to this off-screen bitmap, the size of the area, and reaches the window in
    // one copy at the end, so half-drawn states do not flicker.
    QuarnGDI::CLocalScreenRC local(hdc, area);
    // The view's buffer starts at the screen's target point. An area at (120, 80) with the target
    // at (20, 10) is read from (100, 70).
    const CPoint source = area.TopLeft() - screen.GetTarget();
    ::BitBlt(local.GetBitmapDC(), 0, 0, area.Width(), area.Height(), buffer, source.x, source.y, SRCCOPY);
    screen.ReleaseBitmapDC();
    {
        // The inner block ends the transform before the handles are drawn, as DrawHandles already
        // works in window pixels.
        QuarnGDI::CTransformSession transform(&local, toWindow);
        CQGdiDrawContext context(&local, CVectrineView::GetScreenDrawFlags());
        m_pCopy->RenderEffects(&local);
        view.RenderSpread(&local, spread);
    }
    // Tracks and handles in window pixels over the buffer.
    CDC& dc = *CDC::FromHandle(local.GetBitmapDC());
    // Shifts window pixels onto the small bitmap: with area.left at 120, window x 125 lands on 5.
    // The old origin is put back before the bitmap is copied out.
    const CPoint origin = dc.SetViewportOrg(-area.left, -area.top);
    DrawHandles(dc, *m_pCopy, false);
    dc.SetViewportOrg(origin);
    local.UpdateDC(hdc, nullptr);
}

bool CQsNodeMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode != HitHandle && m_nHitCode != HitAdjust)
        return CNodeMt::GetCursor(cursor);
    cursor = nullptr;
    if (CPreferences::View().IsHelpfulCursors() && AfxGetApp() != nullptr)
        cursor = AfxGetApp()->LoadCursor(kQsHandleCursor);
    // Reached when helpful cursors are switched off as well as when the resource does not load.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CQsNodeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (m_nHitCode != HitHandle && m_nHitCode != HitAdjust)
        return CNodeMt::GetStatusText(text, box);
    CQShapeDo* pShape = GetShape();
    CString name;
    // Without a shape or a valid handle index the label stays empty.
    if (pShape != nullptr && m_nHandle >= 0)
        pShape->GetHandleLabel(name, m_nHandle);
    if (m_nHitCode == HitAdjust) {
        text = name;
        return true;
    }
    text = pShape != nullptr ? name + L". " : CString();
    text += LoadToolText(IDS_QS_HANDLE_HINT);
    return true;
}

bool CQsNodeMt::SetupSelectionBox(CSelectionBox& box)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_nHitCode != HitAdjust || !m_pCopy || pSelection == nullptr)
        return CNodeMt::SetupSelectionBox(box);
    // The selection fills in the box first and the clone's local box then replaces its rectangle,
    // so the display follows the edit. In the reverse order the old size would overwrite it.
    pSelection->SetupSelectionBox(box, nullptr);
    box.m_box = m_pCopy->GetLocalBox(false);
    box.m_transform = pSelection->GetTransform();
    return true;
}

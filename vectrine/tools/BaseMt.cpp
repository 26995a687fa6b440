/*
 * Supplies the pointer behaviour that tools share: mouse messages become hover tests, clicks,
 * marquee selections, moves, copies and pans. Hovering runs HitTest, which stores a hit code; a
 * press passes through OnPress, which changes the selection, calls BeginDrag on the view's current
 * tool, or both. A drag then runs through OnDragStart, OnDragUpdate and OnDragEnd, which branch on
 * that same code, as do the cursor, the status text and the drag feedback. Feedback is drawn by
 * inverting pixels, so a drag starts and ends between SuspendFeedback and ResumeFeedback. Drag
 * points are kept in layout units, the last pointer position in window pixels.
 */
#include "tools/BaseMt.h"

#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/document/DocHint.h"
#include "tools/PenTablet.h"
#include "view/ViewSurfaceDC.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/stdobj/PopupMenuDef.h"
#include "app/VectrineApp.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Guides.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/SpreadRect.h"
#include "model/objects/DoRect.h"
#include "model/units/Measure.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/DocEditScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoMove.h"
#include "tools/DragStart.h"
#include "view/RulerMan.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "model/objects/BaseDo.h"
#include "model/objects/SelectionContextId.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "tools/ToolCt.h"
#include "tools/ruler/RulerMt.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <QUI/MenuMgr.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <Q2DPolyPolygon.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CBaseMt, CBaseCt)

namespace {

constexpr int kPanCursor = 439;
// The menu of the paper, where nothing is selected.
constexpr LPCTSTR kPageMenu = L"VectrinePage";

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Draws a rectangle of window pixels in the inverting mode, so that a second
// call takes it off again.
void InvertRect(CDC& dc, const CRect& rect)
{
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // With a black pen this mode yields the inverse of the pixel: 0x00FF00 becomes 0xFF00FF, and a
    // second pass over the same pixels brings 0x00FF00 back.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Rectangle(rect);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    // The pen goes out of the DC before its destructor runs, since GDI does not delete a pen that
    // is still selected.
    dc.SelectObject(pOldPen);
}

} // namespace

// Hands the non-empty rings of the outline to draw, one at a time, flattened and already in window
// pixels. The points belong to a local that ends with its curve, so draw must use them at once and
// not keep the pointer.
void CBaseMt::ForEachRing(const Q2DPolyPolyCurve& outline, const Q2DLtGeneral& toWindow,
                          const std::function<void(POINT*, int)>& draw)
{
    // Flattened to a pixel or so: the scale of the transform gives it.
    const double scale = std::max(std::hypot(toWindow.GetM11(), toWindow.GetM21()), 1e-9);
    for (INT_PTR c = 0; c < outline.GetSize(); ++c) {
        const Q2DPolyCurve* pCurves = outline.GetAt(c);
        for (INT_PTR p = 0; pCurves != nullptr && p < pCurves->GetSize(); ++p) {
            const Q2DCurve* pCurve = pCurves->GetAt(p);
            if (pCurve == nullptr || pCurve->GetPointCount() == 0)
                continue;
            Q2DPolyPolygon rings;
            // The tolerance is half a pixel expressed in the outline's units: at 0.1 pixel per
            // unit it is 0.5 / 0.1 = 5 units. Flattening comes before the transform, hence the
            // division; the floor on the scale keeps a collapsed transform from dividing by zero.
            pCurve->ExpandAdaptive(rings, 0.5 / scale);
            toWindow.ApplyTo(rings);
            Q2DArrayPoint& points = rings.GetPoints();
            for (INT_PTR r = 0; r < rings.GetPolygonCount(); ++r) {
                const int count = rings.GetPolygonSize(r);
                if (count > 0)
                    draw(&points[rings.GetPolygonStart(r)], count);
            }
        }
    }
}

CBaseMt::CBaseMt() = default;

// --- selection and view helpers -------------------------------------------------------

bool CBaseMt::IsShiftDown() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }
// The high bit says that the key is down. GetKeyState gives the state as of the messages this
// thread has taken from its queue, which fits the mouse message being handled rather than the
// keyboard at this instant.
bool CBaseMt::IsCtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool CBaseMt::IsAltDown() { return (::GetKeyState(VK_MENU) & 0x8000) != 0; }

void CBaseMt::SendCommand(UINT id)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr && pMain != m_pView) {
        // SendMessage returns after the command has been handled, so the selection or the current
        // tool may have changed by the time the caller goes on.
        pMain->SendMessage(WM_COMMAND, id);
        return;
    }
    // A view without a main window (embedded or on its own) routes the
    // command itself: tool first, then its command targets.
    if (m_pView != nullptr)
        m_pView->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

// Without a view the result is (0, 0). With a view that has no window yet, it is the layout point
// of the window's origin, as the pointer can't be converted to client coordinates.
CPoint CBaseMt::GetCursorLayout() const
{
    CPoint cursor(0, 0);
    if (m_pView == nullptr)
        return cursor;
    if (m_pView->GetSafeHwnd() != nullptr) {
        ::GetCursorPos(&cursor);
        m_pView->ScreenToClient(&cursor);
    }
    return m_pView->WindowToLayout(cursor);
}

Q2DLtGeneral CBaseMt::GetWindowToLayout() const
{
    return m_pView != nullptr ? m_pView->m_ltWindowToLayout : Q2DLtGeneral();
}

Q2DLtGeneral CBaseMt::GetSpreadToLayout(int index) const
{
    return m_pView != nullptr ? m_pView->GetSpreadToLayoutTransform(index) : Q2DLtGeneral();
}

Q2DLtGeneral CBaseMt::GetLayoutToSpread(int index) const
{
    return m_pView != nullptr ? m_pView->GetLayoutToSpreadTransform(index) : Q2DLtGeneral();
}

// False without a view, so code that has passed this test may use m_pView without a test of its
// own; the selection drawing and invalidating methods below rely on that.
bool CBaseMt::IsSpreadVisible(int index) const
{
    return m_pView != nullptr && index >= 0 && m_pView->IsSpreadCurrent(index);
}

CRect CBaseMt::LayoutToWindowRect(const CRect& layout) const
{
    CRect rect = layout;
    if (m_pView != nullptr)
        m_pView->m_ltLayoutToWindow.ApplyToMaxRect(rect);
    // A transform can swap the edges; callers measure widths and compare sides, so left and top
    // must come out as the smaller values.
    rect.NormalizeRect();
    return rect;
}

// Computed in double so that points far apart do not overflow an int. No root is taken: compare
// the result with a squared distance.
double CBaseMt::DistanceSquared(const CPoint& a, const CPoint& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool CBaseMt::IsClose(const CPoint& a, const CPoint& b, int handleSize) const
{
    // For a handle of 8 pixels the reach is 8 / 2 + 1 = 5 pixels, turned into layout units so that
    // it stays the same on screen at any zoom. It is tested per axis, which makes the catching
    // area a square, not a circle.
    const int pixels = handleSize / 2 + 1;
    const int tolerance = m_pView != nullptr ? m_pView->WindowToLayoutLength(pixels) : pixels;
    return std::abs(static_cast<long long>(a.x) - b.x) <= tolerance &&
           std::abs(static_cast<long long>(a.y) - b.y) <= tolerance;
}

bool CBaseMt::IsCurrentLayerEditableAt(const CPoint& layout)
{
    return m_pView != nullptr && m_pView->CheckCurrentLayerEditable(m_pView->GetSpreadAtPoint(layout));
}

COLORREF CBaseMt::GetObjectHandleColour(const CBaseDo* pObject) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr)
        return kHandleColour;
    if (pSelection->GetCount() == 0 || pObject == nullptr) {
        const CLayer* pLayer = pSpread->GetCurrentLayer();
        return pLayer != nullptr ? pLayer->GetColour() : kHandleColour;
    }
    // RefreshHandles has already worked out the colour for a single object, so the cached value
    // serves and no layer is looked up.
    if (pSelection->GetCount() == 1)
        return m_handleColour;
    // The layer through the object's parent: this runs for every handle drawn.
    const int layer = pSpread->GetLayerIndexOfObject(pObject);
    const CLayer* pLayer = layer >= 0 ? pSpread->GetLayer(layer) : reinterpret_cast<const CLayer*>(pSpread->GetWebLayer());
    return pLayer != nullptr ? pLayer->GetColour() : kHandleColour;
}

// Works out the colour that the handles share. The early return leaves the last colour in place;
// past it the default is set first, so a selection whose layers cannot be found does not keep the
// colour of an earlier one. With objects on layers 1 and 3, layer 3 gives the colour.
void CBaseMt::RefreshHandles()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CSpread* pSpread = pSelection->GetSpread();
    m_handleColour = kHandleColour;
    // The topmost layer holding a selected object gives its colour, else the
    // web layer when it holds one; each object's layer is its parent.
    int top = -1;
    bool onWeb = false;
    // Objects side by side mostly share their parent: each is looked at once.
    const CDoContainer* pLastParent = nullptr;
    for (const CBaseDoPtr& object : pSelection->GetObjects()) {
        const CDoContainer* pParent = object->GetParent();
        if (pParent == pLastParent && pParent != nullptr)
            continue;
        pLastParent = pParent;
        const CLayer* pLayer = pSpread->GetLayerOfObject(object.Get());
        if (pLayer == nullptr)
            continue;
        if (pLayer == reinterpret_cast<const CLayer*>(pSpread->GetWebLayer()))
            onWeb = true;
        else
            top = std::max(top, pSpread->IndexOfLayer(pLayer));
    }
    if (top >= 0)
        m_handleColour = pSpread->GetLayer(top)->GetColour();
    else if (onWeb)
        m_handleColour = reinterpret_cast<const CLayer*>(pSpread->GetWebLayer())->GetColour();
}

// --- activation and feedback ----------------------------------------------------------

void CBaseMt::OnDocumentUpdate(CVectrineView*, CObject*, LPARAM hint, CObject*)
{
    // A hint of 0 counts as a change of anything. Activate passes it to force the refresh when a
    // tool takes over.
    if (hint == 0 || (hint & (DocHint::EndChange | DocHint::CurrentLayer)) != 0)
        RefreshHandles();
}

void CBaseMt::Activate(CVectrineView* pView)
{
    OnDocumentUpdate(pView, nullptr, 0, nullptr);
    AdaptToSelection(pView);
}

void CBaseMt::Deactivate(CVectrineView* pView) { HideFeedback(pView); }

void CBaseMt::HideFeedback(CVectrineView* pView)
{
    if (m_bFeedbackShowing)
        ToggleFeedback(pView);
}

// Calls nest: BeginDrag suspends, then StartDrag does so again. Each call therefore needs its own
// ResumeFeedback, on early exits too, and the test of m_bFeedbackShowing keeps an inner call from
// toggling a second time.
void CBaseMt::SuspendFeedback()
{
    if (m_bFeedbackShowing)
        ToggleFeedback(m_pView);
    if (m_pView != nullptr)
        m_pView->SuspendToolFeedback(0);
}

void CBaseMt::ResumeFeedback()
{
    if (m_pView != nullptr)
        m_pView->ResumeToolFeedback(0);
    // During a drag this toggle is left out; the drag has its own picture in DrawFeedback. EndDrag
    // and CancelDrag clear m_bDragging before they resume, so that the idle feedback returns here.
    if (!m_bDragging && !m_bFeedbackShowing)
        ToggleFeedback(m_pView);
}

void CBaseMt::RedrawFeedback(CVectrineView* pView, bool erase)
{
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr || !pView->IsWindowVisible())
        return;
    // A window not yet on screen has no DC to draw on: nothing to erase there.
    CViewSurfaceDC surface(pView);
    if (QuarnGDI::CScreenRC* pScreen = surface.GetSurface())
        DrawFeedback(pView, pScreen, erase ? 1 : 0);
}

// Draws the outline being moved, or the drag rectangle for other drags; a pan shows nothing since
// the drawing itself moves. Drawing and erasing are the same inverting operation, so the last
// argument is not looked at. The drag points and m_nMoveFlags must be unchanged between the two
// calls, or the second leaves marks instead of removing the first.
void CBaseMt::DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC* pScreen, int)
{
    if (!m_bDragging || m_nHitCode == HitPan || pScreen == nullptr)
        return;
    HDC hdc = pScreen->GetDeviceDC();
    if (hdc == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    if (m_nHitCode == HitDragOutline || m_nHitCode == HitDragRealTime) {
        CSelection* pSelection = m_pView->GetSelection();
        // Transforms are appended in the order they act: the outline is in spread coordinates, is
        // moved there, then goes to layout and last to window pixels. Another order would apply
        // the move in the wrong units.
        Q2DLtGeneral toWindow = GetMoveTransform(m_nMoveFlags);
        toWindow += GetSpreadToLayout(pSelection != nullptr ? pSelection->GetSpreadIndex() : 0);
        toWindow += m_pView->m_ltLayoutToWindow;
        DrawOutline(dc, m_moveOutline, toWindow, m_handleColour);
        return;
    }
    InvertRect(dc, LayoutToWindowRect(GetDragRect()));
}

void CBaseMt::DrawSelection(CDC* pDC, int handleSize)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pDC == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 ||
        !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
    if (pSelection->GetCount() > kMostOutlinedObjects) {
        // So many outlines would take longer than the change they show: the
        // selection's bounds stand for them, as they do for a drag.
        pSelection->RecalcBounds();
        Q2DPolyPolyCurve outline;
        outline.AddRect(pSelection->GetOutlineBounds());
        CPen pen(PS_DOT, 1, m_handleColour);
        CPen* pOldPen = pDC->SelectObject(&pen);
        ForEachRing(outline, toWindow, [&](POINT* points, int count) { pDC->Polyline(points, count); });
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
        pDC->SetBkMode(oldMode);
        return;
    }
    // Text objects get no outline here. Others are drawn in the colour of their own layer when
    // several are selected, so the pen is made anew for each object.
    for (const CBaseDoPtr& object : pSelection->GetObjects()) {
        if (object->IsText())
            continue;
        CPen pen(PS_DOT, 1, GetObjectHandleColour(object.Get()));
        CPen* pOldPen = pDC->SelectObject(&pen);
        Q2DPolyPolyCurve outline;
        object->AddOutline(outline);
        ForEachRing(outline, toWindow, [&](POINT* points, int count) {
            pDC->Polyline(points, count);
            // Marks both ends of the ring with a square centred on the point. With a handle size
            // of 6 and an end at x = 100 the call spans 97 to 104; Rectangle leaves out the right
            // edge, so 97 to 103 are drawn, seven pixels.
            for (const POINT& end : { points[0], points[count - 1] })
                pDC->Rectangle(end.x - handleSize / 2, end.y - handleSize / 2, end.x + handleSize / 2 + 1,
                               end.y + handleSize / 2 + 1);
        });
        pDC->SelectObject(pOldPen);
    }
    pDC->SelectObject(pOldBrush);
    pDC->SetBkMode(oldMode);
}

// Repaints the selection's frame and handles but not its inside, which keeps large selections from
// flickering. OnSelectionChanged is the counterpart that repaints the full box.
void CBaseMt::OnSelectionFrameChanged(CSelection* pSelection, int margin)
{
    if (pSelection == nullptr || pSelection->GetCount() == 0 || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    if (m_pView->GetSafeHwnd() == nullptr)
        return;
    // GetBox is in the selection's own coordinates: its transform takes it to the spread, and the
    // spread's transform then to layout.
    Q2DLtGeneral toLayout = pSelection->GetTransform();
    toLayout += GetSpreadToLayout(pSelection->GetSpreadIndex());
    const int band = margin + 2;
    // The box without lines (the frame) and with them (the handles).
    for (bool withLine : { false, true }) {
        CRect box = pSelection->GetBox(withLine);
        toLayout.ApplyToMaxRect(box);
        const CRect window = LayoutToWindowRect(box);
        // Four strips along the edges, overlapping at the corners. With a margin of 4 the band is
        // 6, so the left strip runs from left - 6 to left + 7, 13 pixels wide with the edge in its
        // middle.
        const CRect bands[4] = {
            { window.left - band, window.top - band, window.right + band + 1, window.top + band + 1 },
            { window.left - band, window.bottom - band, window.right + band + 1, window.bottom + band + 1 },
            { window.left - band, window.top - band, window.left + band + 1, window.bottom + band + 1 },
            { window.right - band, window.top - band, window.right + band + 1, window.bottom + band + 1 },
        };
        for (const CRect& rect : bands)
            m_pView->InvalidateRect(rect, TRUE);
    }
    // Paints now instead of waiting for the queue to run empty, so the frame keeps up with a
    // running drag.
    m_pView->UpdateWindow();
}

// Invalidates the whole box, inside included, widened by the handle margin plus two pixels. The
// box is computed even for a view without a window, but nothing is painted then.
void CBaseMt::OnSelectionChanged(CSelection* pSelection, int margin)
{
    if (pSelection == nullptr || pSelection->GetCount() == 0 || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    const int inflate = m_pView->WindowToLayoutLength(margin + 2);
    CRect box = DoRect::Inflated(pSelection->GetBox(false), inflate, inflate);
    Q2DLtGeneral toLayout = pSelection->GetTransform();
    toLayout += GetSpreadToLayout(pSelection->GetSpreadIndex());
    toLayout.ApplyToMaxRect(box);
    const CRect window = LayoutToWindowRect(box);
    if (m_pView->GetSafeHwnd() != nullptr) {
        m_pView->InvalidateRect(window, TRUE);
        m_pView->UpdateWindow();
    }
}

// --- context toolbar and the select-on-create switch -----------------------------------

void CBaseMt::ResetContextToolbarIds()
{
    // Called while the old ids are still listed, so an override can still see them; clearing first
    // would take that away.
    OnContextToolbarReset();
    m_contextIds.clear();
}

void CBaseMt::FillContextToolbarIds()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() < 2) {
        for (UINT id : { 57605u, 1993u, 0u, 1787u, 1786u, 0u, 1555u, 0u, 2010u, 2012u, 32974u })
            AddContextToolbarId(id);
        return;
    }
    for (UINT id : { 32833u, 0u, 1753u, 1754u, 1755u, 1756u, 1757u, 1758u, 1759u, 1760u })
        AddContextToolbarId(id);
}

// The setting counts as on when the profile has no entry, and as off when there is no application
// object. The entry's name is a string resource, which the getter and the setter must load from
// the same id to meet.
bool CBaseMt::GetSelectOnCreate() const
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return false;
    return pApp->GetProfileInt(L"Preferences", LoadText(IDS_TOOL_SELECT_ON_CREATE), 1) != 0;
}

void CBaseMt::SetSelectOnCreate(bool on)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(L"Preferences", LoadText(IDS_TOOL_SELECT_ON_CREATE), on ? 1 : 0);
}

// --- drags ----------------------------------------------------------------------------

CRect CBaseMt::GetDragRect(bool raw) const
{
    CRect rect(m_ptDragStart, m_ptDragCurrent);
    if (!raw)
        rect.NormalizeRect();
    return rect;
}

bool CBaseMt::IsOverSmallDragRect() const
{
    const CRect window = LayoutToWindowRect(GetDragRect());
    const CSize handle = GetHandleSize();
    // Measured in window pixels, so what counts as a click does not depend on the zoom. Both sides
    // must be small: with a handle of 7 by 7, a drag of 3 by 10 pixels is a real one.
    return window.Width() < handle.cx && window.Height() < handle.cy;
}

void CBaseMt::StartDrag(UINT flags, const CPoint& layout)
{
    SuspendFeedback();
    // Both points are set before OnDragStart, which gives the start point to the snapper as its
    // anchor. The caller has set m_nHitCode by then, as BeginDrag does, because the drag methods
    // choose their work by it.
    m_ptDragStart = m_ptDragCurrent = layout;
    m_bDragging = true;
    // With the capture, moves and the release reach the view even when the pointer has left it.
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->SetCapture();
    OnDragStart();
    // One update before any movement, so that m_nMoveFlags holds this drag's keys and not those of
    // the last one when the feedback is first drawn.
    OnDragUpdate(flags);
    ResumeFeedback();
}

void CBaseMt::ContinueDrag(UINT flags, const CPoint& layout)
{
    m_bInDragStep = true;
    // Asked once and kept: if the update changed the answer, suspending and resuming would no
    // longer pair up.
    const bool hide = HidesFeedbackOnMove();
    if (hide)
        SuspendFeedback();
    m_ptDragCurrent = layout;
    OnDragUpdate(flags);
    if (hide)
        ResumeFeedback();
    m_bInDragStep = false;
    // Comes after the step flag is cleared and the feedback resumed, so whatever it does to the
    // view is not taken for part of this step.
    DragOutOfView(layout);
}

// Handles a click within a drag that goes on from click to click. OnDragClick may finish such a
// drag, so IsClickDrag is asked again before the further update; for ordinary drags nothing
// happens.
void CBaseMt::ClickDrag(UINT flags, const CPoint& layout)
{
    if (!IsClickDrag())
        return;
    SuspendFeedback();
    m_ptDragCurrent = layout;
    OnDragUpdate(flags);
    OnDragClick(flags);
    if (IsClickDrag())
        OnDragUpdate(flags);
    ResumeFeedback();
}

// Takes the release point through one more update, so the result fits the release even if no move
// message came just before it. The capture is let go just when this view holds it, since another
// window may have taken it meanwhile.
bool CBaseMt::EndDrag(UINT flags, const CPoint& layout)
{
    SuspendFeedback();
    m_ptDragCurrent = layout;
    OnDragUpdate(flags);
    if (::GetCapture() != nullptr && m_pView != nullptr && ::GetCapture() == m_pView->GetSafeHwnd())
        ::ReleaseCapture();
    m_bDragging = false;
    OnDragEnd(flags);
    ResumeFeedback();
    return OnDragFinished();
}

// Ends the drag without OnDragEnd, so nothing is selected, moved or copied. A pan has already
// scrolled the view and is put back to where it started. OnDragFinished still runs, as after a
// normal end.
void CBaseMt::CancelDrag()
{
    SuspendFeedback();
    if (::GetCapture() != nullptr && m_pView != nullptr && ::GetCapture() == m_pView->GetSafeHwnd())
        ::ReleaseCapture();
    m_bDragging = false;
    if (m_nHitCode == HitPan && m_pView != nullptr)
        m_pView->ScrollLayoutTo(m_ptPanStartScroll, m_pView->GetViewArea().TopLeft());
    ResumeFeedback();
    OnDragFinished();
}

void CBaseMt::BeginDrag(int hitCode, UINT flags, const CPoint& layout)
{
    SuspendFeedback();
    // Set before StartDrag, since OnDragStart, OnDragUpdate and the feedback look at it.
    m_nHitCode = hitCode;
    StartDrag(flags, layout);
    ResumeFeedback();
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(19);
}

void CBaseMt::OnDragStart()
{
    if ((m_nHitCode == HitDragOutline || m_nHitCode == HitDragRealTime) && m_pView != nullptr) {
        // The outline is taken once, in spread coordinates. The feedback then just moves this
        // copy, so the objects need not be asked again at each step.
        m_moveOutline = Q2DPolyPolyCurve();
        if (CSelection* pSelection = m_pView->GetSelection())
            pSelection->GetOutline(m_moveOutline);
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->SetAnchor(m_ptDragStart);
        return;
    }
    if (m_nHitCode != HitPan || m_pView == nullptr)
        return;
    // The pan starts from the last pointer position in window pixels, so the mouse handlers must
    // store that before they call BeginDrag.
    m_ptPanStartPointer = m_ptLastPointer;
    m_ptPanStartScroll = m_pView->WindowToLayout(m_pView->GetViewArea().TopLeft());
}

void CBaseMt::PanTo(const CPoint& window)
{
    // The layout point that was at the view's corner when the pan started
    // moves with the pointer: the drawing follows the hand.
    const CPoint offset = window - m_ptPanStartPointer;
    // The offset is measured from the start of the pan and not from the last step, so rounding
    // does not add up. With the pointer gone from (100, 100) to (130, 90), the starting corner
    // point is put 30 pixels right of and 10 above the view's corner.
    m_pView->ScrollLayoutTo(m_ptPanStartScroll, m_pView->GetViewArea().TopLeft() + offset);
}

void CBaseMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan && m_pView != nullptr)
        PanTo(m_ptLastPointer);
    m_nMoveFlags = flags;
}

void CBaseMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitMarquee)
        SelectInMarquee(flags);
    // A marquee or a pan has nothing further to finish; what follows is for drags of the
    // selection.
    if (m_nHitCode != HitDragOutline && m_nHitCode != HitDragRealTime)
        return;
    m_moveOutline = Q2DPolyPolyCurve();
    if (m_pView != nullptr)
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ClearAxis();
    // A drag that stayed within a handle's size is a click: nothing moves.
    if (IsOverSmallDragRect())
        return;
    const Q2DLtGeneral move = GetMoveTransform(flags);
    // The flags are those of the release, so holding Ctrl at the drop makes a copy, whatever was
    // held at the press.
    if ((flags & MK_CONTROL) != 0)
        CopySelection(move, IDS_TOOL_COPYING);
    else
        MoveSelection(move, IDS_TOOL_MOVE);
}

Q2DLtGeneral CBaseMt::GetMoveTransform(UINT flags) const
{
    // The axis constraint works on a copy of the end point. m_ptDragCurrent keeps the pointer's
    // true place, which the test for a small drag needs. The feedback passes the stored flags and
    // the end of the drag the release flags, both through here, so the outline and the final move
    // are computed alike.
    CPoint end = m_ptDragCurrent;
    if (m_pView != nullptr)
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ConstrainToAxis(end, flags);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    const int spread = pSelection != nullptr ? pSelection->GetSpreadIndex() : 0;
    // The drag in layout units, as a move of the spread's coordinates.
    CSize offset = end - m_ptDragStart;
    GetLayoutToSpread(spread).ApplyTo(offset);
    return Q2DLtGeneral(1, 0, offset.cx, 0, 1, offset.cy);
}

// Collects the outlines of the objects with 3D effects and tells whether there were any. When the
// selection also has other objects, and the caller wants them shown, one rectangle is added: the
// box of the entire selection, not of the others alone. Without 3D objects the outline stays as it
// came.
bool CBaseMt::Add3dOutlines(CSelection& selection, Q2DPolyPolyCurve& outline, bool othersAsBox)
{
    bool any = false, others = false;
    for (int i = 0; i < selection.GetCount(); ++i) {
        const CBaseDo* pObject = selection.GetItem(i);
        if (pObject == nullptr)
            continue;
        if (pObject->Has3dEffects()) {
            pObject->AddOutline(outline);
            any = true;
        } else {
            others = true;
        }
    }
    if (any && others && othersAsBox)
        outline.AddRect(selection.GetBox(false));
    return any;
}

// Draws with the pen and drawing mode already set in the DC, so the caller chooses both. False
// means that nothing was drawn.
bool CBaseMt::Draw3dOutlines(CDC& dc, CSelection& selection, bool othersAsBox) const
{
    Q2DPolyPolyCurve outline;
    if (m_pView == nullptr || !Add3dOutlines(selection, outline, othersAsBox))
        return false;
    Q2DLtGeneral toWindow = GetSpreadToLayout(selection.GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    return true;
}

void CBaseMt::DrawOutline(CDC& dc, const Q2DPolyPolyCurve& outline, const Q2DLtGeneral& transform, COLORREF colour) const
{
    CPen pen(PS_DOT, 1, colour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // The same inverting mode as in InvertRect: a second call with the same outline, transform and
    // colour takes the lines off again.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    ForEachRing(outline, transform, [&](POINT* points, int count) { dc.Polyline(points, count); });
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

// --- mouse messages -------------------------------------------------------------------

void CBaseMt::OnMouseMove(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // Feedback comes off before the pointer position is updated and goes back on after it, so that
    // anything drawn relative to the pointer is erased where it was drawn.
    if (m_bFeedbackShowing)
        ToggleFeedback(pView);
    m_ptLastPointer = window;
    if (!m_bDragging)
        ToggleFeedback(pView);
    const CPoint layout = pView->WindowToLayout(window);
    // Without a drag a move is a hover: it renews the hit code, which the next press will act on.
    if (!m_bDragging) {
        HitTest(flags, layout);
        return;
    }
    ContinueDrag(flags, layout);
    pView->UpdateMouseFeedback(18);
}

void CBaseMt::OnLButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // A press made with the pen's tip or eraser on an open tablet.
    CPenTablet& tablet = CPenTablet::Instance();
    // The comma makes ReadPackets run before IsPenDown, so that the pen state is fresh; a closed
    // tablet skips all of it.
    m_bPenPressure = tablet.IsOpen() && (tablet.ReadPackets(), tablet.IsPenDown()) && tablet.IsPenCursor();
    m_ptLastPointer = window;
    const CPoint layout = pView->WindowToLayout(window);
    // A press during a running drag belongs to a drag made of several clicks. It must not test for
    // hits again or start another drag.
    if (m_bDragging) {
        ClickDrag(flags, layout);
        return;
    }
    HitTest(flags, layout);
    OnPress(flags, layout);
    m_bButtonUpSeen = false;
}

void CBaseMt::OnLButtonUp(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (!m_bDragging) {
        m_bPenPressure = false;
        CPenTablet::Instance().Flush();
        return;
    }
    m_ptLastPointer = window;
    const CPoint layout = pView->WindowToLayout(window);
    SuspendFeedback();
    // The first release after the press that began the drag counts as a click too. Later clicks of
    // the same drag are taken at their press, and as the flag is then set, their releases do not
    // add the point twice.
    if (!m_bButtonUpSeen) {
        m_bButtonUpSeen = true;
        ClickDrag(flags, layout);
    }
    // Asked after ClickDrag, which may just have finished a drag of several clicks. While one is
    // still open, the release leaves it running.
    if (!IsClickDrag()) {
        EndDrag(flags, layout);
        HitTest(flags, layout);
    }
    ResumeFeedback();
    pView->UpdateMouseFeedback(19);
    m_bPenPressure = false;
    CPenTablet::Instance().Flush();
    CPenTablet::Instance().ClearPenDown();
}

void CBaseMt::OnLButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (m_bDragging)
        return;
    const CPoint layout = pView->WindowToLayout(window);
    CSelection* pSelection = pView->GetSelection();
    switch (m_nHitCode) {
    case HitSelection:
        if ((flags & MK_SHIFT) == 0 && pSelection != nullptr && pSelection->GetCount() == 1) {
            // The object listed before the selected one among those under the
            // point becomes the selection: a double click digs down the stack.
            CBaseDoVector hits;
            const int spread = pView->HitTestPoint(layout, false, hits);
            if (hits.size() > 1) {
                const auto found = std::find(hits.begin(), hits.end(), pSelection->GetItem(0));
                // With hits A, B, C and C selected, p is 2 and B is taken. With A selected, or
                // with the selected object not among the hits, p is 0 and A is taken.
                const size_t p = found == hits.end() ? 0 : static_cast<size_t>(found - hits.begin());
                CBaseDo* pWanted = hits[p == 0 ? 0 : p - 1].Get();
                CDocChangeScope scope(*m_pDoc);
                pView->SelectObject(pWanted, spread, true);
            }
        }
        break;
    case HitHandle:
    case HitToolDefined:
        break;
    // Guides return here, so the tool's own double-click action does not run for them; page hints
    // have their command instead.
    case HitGuideHorizontal:
    case HitGuideVertical:
        return;
    case HitPageHint:
        SendCommand(ID_EDIT_PAGE_HINT);
        return;
    default:
        SelectAtPoint(flags, layout);
        break;
    }
    // The view is asked for its tool again, because selecting another object may have switched it.
    if (CBaseMt* pTool = pView->GetTool())
        pTool->OnDoubleClick(layout);
}

void CBaseMt::OnRButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (m_bDragging)
        return;
    if (m_bFeedbackShowing)
        ToggleFeedback(pView);
    m_ptLastPointer = window;
    const CPoint layout = pView->WindowToLayout(window);
    HitTest(flags, layout);
    // A right press on the selection keeps it whole, so the menu that opens on release applies to
    // all selected objects. Elsewhere what lies under the pointer is selected first.
    if (m_nHitCode == HitSelection || m_nHitCode == HitHandle)
        return;
    SelectAtPoint(flags, layout);
}

void CBaseMt::OnRButtonUp(CVectrineView* pView, UINT, const CPoint& window)
{
    if (m_bDragging)
        return;
    m_ptLastPointer = window;
    CPoint screen = window;
    if (pView->GetSafeHwnd() != nullptr)
        pView->ClientToScreen(&screen);
    // The press selected what is under the pointer: its kind names the menu.
    const CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    // A kind of object without a menu of its own gets the default one. When the context is none,
    // the page menu below is shown, unless the ruler's units menu is open.
    UINT context = static_cast<UINT>(GetSelectionContextId(pView->GetSelection()));
    if (!table.HasMenu(context))
        context = CBaseDo::ContextDefault;
    if (context != CBaseDo::ContextNone || CRulerMt::IsUnitsMenuOpen()) {
        table.Track(context, screen.x, screen.y, pView);
        return;
    }
    // The paper's menu, less the item that is not for this kind of document.
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(kPageMenu);
    if (hMenu == nullptr)
        return;
    // Items are removed by position, counted from 0: number 10 for an animation, number 11
    // otherwise and also without a document. A change to the order of that menu has to be matched
    // here.
    const CVectrineDoc* pDoc = pView->GetDocument();
    ::RemoveMenu(hMenu, pDoc != nullptr && pDoc->IsAnimation() ? 10 : 11, MF_BYPOSITION);
    TrackPopup(nullptr, hMenu, screen.x, screen.y, pView);
    ::DestroyMenu(hMenu);
}

void CBaseMt::OnMButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (m_bDragging)
        return;
    m_ptLastPointer = window;
    BeginDrag(HitPan, flags, pView->WindowToLayout(window));
}

void CBaseMt::OnMButtonUp(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (m_nHitCode != HitPan || !m_bDragging)
        return;
    m_ptLastPointer = window;
    EndDrag(flags, pView->WindowToLayout(window));
    // EndDrag leaves the hit code at HitPan, for which GetCursor would go on giving the pan
    // cursor.
    m_nHitCode = HitNothing;
}

BOOL CBaseMt::OnMouseWheel(CVectrineView* pView, UINT flags, int x, int y, short delta)
{
    const bool panning = m_bDragging && m_nHitCode == HitPan;
    // Returning TRUE claims the wheel, so during any drag other than a pan the view neither zooms
    // nor scrolls under the pointer.
    if (m_bDragging && !panning)
        return TRUE;
    if (m_bFeedbackShowing)
        ToggleFeedback(pView);
    CPoint window(x, y);
    if (pView->GetSafeHwnd() != nullptr)
        pView->ScreenToClient(&window);
    m_ptLastPointer = window;
    if ((flags & MK_CONTROL) == 0 && !panning)
        return FALSE; // the scroll view scrolls
    const double factor = delta >= 0 ? 1.25 : 0.8;
    // Rounded to whole percent: from 100 a step up gives 125, and a step down from there gives 100
    // again; from 33 a step up gives 41.25, hence 41. The size of delta does not matter, just its
    // sign.
    const double percent = std::floor(pView->GetZoom() * 100.0 * factor + 0.5);
    pView->SetZoom(percent / 100.0, &window);
    if (panning) {
        // The pan carries on from where the drawing now lies.
        m_ptPanStartScroll = pView->WindowToLayout(pView->GetViewArea().TopLeft() - (window - m_ptPanStartPointer));
    }
    return TRUE;
}

// Escape undoes one level per press: first a running drag, then the selection, and with neither it
// sends the command to revert the tool.
void CBaseMt::OnEscape(CVectrineView* pView)
{
    if (m_bDragging) {
        // This outer pair keeps the feedback off across CancelDrag and the new hit test, so it
        // does not come back before the hit code fits the pointer.
        SuspendFeedback();
        CancelDrag();
        m_nHitCode = HitNothing;
        HitTest(0, GetCursorLayout());
        ResumeFeedback();
        pView->UpdateMouseFeedback(19);
        if (m_pDoc != nullptr) {
            CDocChangeScope repaint(*m_pDoc);
        }
        return;
    }
    CSelection* pSelection = pView->GetSelection();
    if (pSelection != nullptr && pSelection->GetCount() > 0 && m_pDoc != nullptr) {
        CDocChangeScope scope(*m_pDoc);
        pView->ClearSelection();
        return;
    }
    SendCommand(ID_TOOL_REVERT);
}

// --- hover and press ------------------------------------------------------------------

void CBaseMt::HitTest(UINT, const CPoint& layout)
{
    if (m_pView == nullptr)
        return;
    int code = HitNothing;
    int refresh = 0;
    CSelection* pSelection = m_pView->GetSelection();
    bool found = false;
    if (pSelection != nullptr && pSelection->GetCount() > 0) {
        pSelection->RecalcBounds();
        CRect bounds = pSelection->GetDisplayBounds();
        GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
        bounds.NormalizeRect();
        // Two pixels of slack, converted to layout units so that thin or tiny selections can be
        // hit at any zoom.
        const int inflate = m_pView->WindowToLayoutLength(2);
        bounds.InflateRect(inflate, inflate);
        if (bounds.PtInRect(layout)) {
            // One locked object makes the whole selection count as locked, and OnPress then starts
            // no move with it.
            code = pSelection->AnyLocked() ? HitSelectionLocked : HitSelection;
            found = true;
        }
    }
    if (!found && CPreferences::View().IsShowGuides() && !CPreferences::View().IsLockGuides()) {
        CGuides* pGuides = nullptr;
        int index = -1;
        const int spread = m_pView->HitTestGuide(layout, pGuides, index);
        if (pGuides != nullptr && index >= 0) {
            CPoint position = layout;
            // The position is kept in spread coordinates for the status text: x for a vertical
            // guide, y for a horizontal one.
            GetLayoutToSpread(spread).ApplyTo(position);
            code = pGuides->GetOrientation() != 0 ? HitGuideVertical : HitGuideHorizontal;
            m_nGuidePosition = code == HitGuideVertical ? position.x : position.y;
            refresh |= 2;
            found = true;
        }
    }
    if (!found && CPreferences::View().IsPageHints()) {
        CPageHints* pHints = nullptr;
        int index = -1;
        m_pView->HitTestPageHint(layout, pHints, index);
        if (pHints != nullptr && index >= 0) {
            code = HitPageHint;
            refresh |= 2;
        }
    }
    // A changed code asks for 3, that is both low bits. Over a guide, a page hint or nothing, 2 is
    // asked for even when the code stays the same, so moving from guide to guide still updates the
    // view.
    if (code != m_nHitCode)
        refresh |= 3;
    if (code == HitNothing)
        refresh |= 2;
    m_nHitCode = code;
    m_pView->UpdateMouseFeedback(refresh);
}

// Turns the hit code of the last HitTest into a selection change, a drag or both. With Alt held a
// marquee starts wherever the press falls, so objects can be framed even when the press lands on
// one of them.
void CBaseMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_pView == nullptr)
        return;
    int code = -1;
    if (IsAltDown()) {
        code = HitMarquee;
    } else {
        switch (m_nHitCode) {
        case HitStartsRect:
            code = HitRectDrag;
            break;
        case HitSelection:
        case HitHandle:
            // A result of 0 means that the press was a click and not the start of a drag, so it
            // goes on to select instead.
            code = PickOleDragMode(flags);
            if (code == 0) {
                SelectAtPoint(flags, layout);
                return;
            }
            break;
        case HitSelectionLocked:
            SelectAtPoint(flags, layout);
            return;
        case HitGuideHorizontal:
        case HitGuideVertical:
        case HitPageHint:
            // Guides and page hints move with the ruler tool.
            if (CToolCt* pTools = m_pView->GetToolCt()) {
                // The tools are offered the press in turn until one takes the guide. If none does,
                // the press is treated like any other below.
                const CToolManager<CBaseMt>& tools = pTools->GetTools();
                for (int i = 0; i < tools.GetCount(); ++i)
                    if (CBaseMt* pTool = tools.GetAt(i); pTool != nullptr && pTool->BeginGuideMove(m_nHitCode, flags, layout))
                        return;
            }
            [[fallthrough]];
        default: {
            // A press on an unselected object selects it and may go straight on to drag it, all in
            // one gesture; a press on nothing opens a marquee.
            const bool hit = SelectAtPoint(flags, layout);
            CBaseMt* pCurrent = m_pView->GetTool();
            if (!hit) {
                code = HitMarquee;
                break;
            }
            // SelectAtPoint has let the view's current tool test again, and that tool may no
            // longer be this one. If the object just selected is locked, the code is taken over
            // here and no drag starts.
            if (pCurrent != nullptr && pCurrent != this && pCurrent->GetHitCode() == HitSelectionLocked) {
                m_nHitCode = HitSelectionLocked;
                return;
            }
            if (m_nHitCode == HitSelectionLocked ||
                (pCurrent != nullptr && pCurrent->GetHitCode() == HitSelectionLocked))
                return;
            code = PickOleDragMode(flags);
            if (code == 0)
                return;
            break;
        }
        }
    }
    // The drag goes to the view's tool, since the selection just made may have brought in another
    // tool than the one that received the press.
    CBaseMt* pTool = m_pView->GetTool() != nullptr ? m_pView->GetTool() : this;
    pTool->BeginDrag(code, flags, layout);
}

// Decides how a press on the selection goes on: 0 for a click, otherwise the hit code of the drag.
// Shift gives 0 at once, as it is used to change the selection. WaitForDragStart is called here,
// so the button may already be up when this returns.
int CBaseMt::PickOleDragMode(UINT flags)
{
    if ((flags & MK_SHIFT) != 0 || m_pView == nullptr)
        return 0;
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return 0;
    pSelection->RecalcBounds();
    CRect bounds = pSelection->GetDisplayBounds();
    GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
    const CRect window = LayoutToWindowRect(bounds);
    CRect client;
    m_pView->GetClientRect(&client);
    // Both sides must be smaller than the client area: in a window of 800 by 600, a selection of
    // 900 by 100 is dragged as an outline.
    const bool fits = window.Width() < client.Width() && window.Height() < client.Height();
    const UINT started = WaitForDragStart(m_pView, 250);
    if (started == WM_LBUTTONUP)
        return 0;
    // With a result of 0 the size alone decides. For other results the preference for real-time
    // editing must be on as well.
    if (started == 0)
        return fits ? HitDragRealTime : HitDragOutline;
    return fits && CPreferences::Tools().IsRealTimeEditing() ? HitDragRealTime : HitDragOutline;
}

// --- selection gestures ---------------------------------------------------------------

bool CBaseMt::SelectAtPoint(UINT flags, const CPoint& layout)
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return false;
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr)
        return false;
    // The topmost object under the point, or with one object selected the
    // one under it: the walk stops there rather than testing the whole stack.
    CHitStop stop;
    stop.pAfter = pSelection->GetCount() == 1 ? pSelection->GetItem(0) : nullptr;
    CBaseDoVector hits;
    const int spread = m_pView->HitTestPointUntil(layout, (flags & MK_CONTROL) != 0, hits, stop);
    // Changes are made on a copy and put in place if they differ, so clicking what is already
    // selected starts no document change.
    CSelection copy(*pSelection);
    if (!hits.empty()) {
        CBaseDo* pTaken = hits.front().Get();
        if (hits.size() > 1 && copy.GetCount() == 1) {
            // Repeated clicks walk down through the objects under the point.
            const auto found = std::find(hits.begin(), hits.end(), copy.GetItem(0));
            // With A above B and A selected, the click takes B. If the selected object is the last
            // in the list, the front one is taken, so the walk starts over.
            if (found != hits.end() && found + 1 != hits.end())
                pTaken = (found + 1)->Get();
        }
        if ((flags & MK_SHIFT) != 0) {
            // An index counts just when both are on the same spread. The step down has been made
            // before this: Shift on a single selected A with B beneath adds B, while with A alone
            // under the point it removes A.
            const int index = copy.GetSpreadIndex() == spread ? copy.IndexOf(pTaken) : -1;
            if (index >= 0)
                copy.RemoveAt(index);
            else
                copy.Add(pTaken, spread);
        } else {
            copy.SetSingle(pTaken, spread);
        }
    } else if ((flags & MK_SHIFT) == 0) {
        copy.RemoveAll();
    }
    if (!copy.IsSameAs(*pSelection)) {
        CDocChangeScope scope(*m_pDoc);
        m_pView->ReplaceSelection(copy);
        // The new selection may need another hit code, and OnPress reads it from this tool right
        // afterwards.
        if (CBaseMt* pTool = m_pView->GetTool())
            pTool->HitTest(flags, layout);
        m_pView->UpdateMouseFeedback(31);
    }
    return !hits.empty();
}

void CBaseMt::SelectInMarquee(UINT flags)
{
    if (m_pView == nullptr || m_pDoc == nullptr)
        return;
    // A marquee too small to frame anything is taken as a click at its end point.
    if (IsOverSmallDragRect()) {
        SelectAtPoint(flags, m_ptDragCurrent);
        return;
    }
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr)
        return;
    CBaseDoVector listed;
    const int spread = m_pView->HitTestRect(GetDragRect(), false, listed);
    CSelection copy(*pSelection);
    // Toggling makes sense when the selection is empty or on the marquee's spread; with Shift and
    // a selection on another spread the objects are added one by one.
    if ((flags & MK_SHIFT) != 0 && (copy.GetCount() == 0 || copy.GetSpreadIndex() == spread)) {
        // Those selected leave, the others join: one pass.
        copy.ToggleObjects(listed, spread);
    } else if ((flags & MK_SHIFT) != 0) {
        for (const CBaseDoPtr& object : listed)
            copy.Add(object.Get(), spread);
    } else {
        copy.SetObjects(listed, spread);
    }
    CDocChangeScope scope(*m_pDoc);
    m_pView->ReplaceSelection(copy);
}

void CBaseMt::OnDoubleClick(const CPoint&)
{
    // What the command targets recorded for the selection's kind of object:
    // the story editor for a text, the wizard of an envelope and so on.
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return;
    const CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    const UINT context = static_cast<UINT>(GetSelectionContextId(pSelection));
    if (table.HasDefault(context))
        SendCommand(table.GetDefault(context));
}

// --- the undoable move ----------------------------------------------------------------

void CBaseMt::CopySelection(const Q2DLtGeneral& transform, UINT titleId)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    const CString title = LoadText(titleId);
    const int spread = pSelection->GetSpreadIndex();
    // Copies are added in list order, so the list is sorted before that order is carried over to
    // them.
    pSelection->Sort();
    CDocChangeScope scope(*m_pDoc);
    auto* pRecord = new CUndoAdd(m_pDoc, spread);
    CBaseDoVector copies;
    for (const CBaseDoPtr& object : pSelection->GetObjects()) {
        const int layer = pSpread->GetLayerIndexOfObject(object.Get());
        // An object that is in no numbered layer gets its copy in the current layer.
        CLayer* pLayer = layer >= 0 ? pSpread->GetLayer(layer) : pSpread->GetCurrentLayer();
        CBaseDoPtr copy(object->Clone());
        if (!copy || pLayer == nullptr)
            continue;
        copy->Transform(transform);
        pSpread->AddObject(copy.Get(), pLayer);
        pRecord->Add(copy.Get());
        copies.push_back(copy);
    }
    // All copies go into a single record, so one undo removes them together.
    UndoDoc::AddUndoEvent(m_pDoc, pRecord, &title);
    // The copies become the selection and the originals stay where they were, so a further drag
    // moves the new objects.
    m_pView->SetSelection(copies, spread, true);
    pSelection->RecalcBounds();
    m_pView->InvalidateSpreadRect(CSpreadRect(spread, pSelection->GetDisplayBounds()));
}

void CBaseMt::MoveSelection(const Q2DLtGeneral& transform, UINT titleId)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    const CString title = LoadText(titleId);
    // Taken before the objects change: both the old and the new area must be repainted, or the old
    // picture would stay on screen.
    const CSpreadRect before(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds());
    // A move by whole units keeps in its record only what it changes of the
    // objects that say how; any other transform keeps a copy of each.
    CSize offset;
    const bool wholeMove = CBaseDo::IsWholeMove(transform, &offset);
    // The title goes with exactly one of the two: the CUndoMove event for a whole move, otherwise
    // the edit scope. A move by (40, -25) is a whole one; a rotation is not.
    CDocEditScope scope(*m_pDoc, wholeMove ? nullptr : &title);
    if (wholeMove)
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoMove(*pSelection, offset), &title);
    else
        pSelection->Transform(transform, 0);
    pSelection->RecalcBounds();
    m_pView->InvalidateSpreadRect(before);
    m_pView->InvalidateSpreadRect(CSpreadRect(pSelection->GetSpreadIndex(), pSelection->GetDisplayBounds()));
}

// --- cursor, status text and selection box ----------------------------------------------

bool CBaseMt::GetCursor(HCURSOR& cursor)
{
    const bool helpful = CPreferences::View().IsHelpfulCursors();
    LPCTSTR system = IDC_ARROW;
    UINT own = 0;
    // Codes not listed, among them the marquee and the real-time drag, keep the arrow.
    switch (m_nHitCode) {
    case HitSelectionLocked:
        own = helpful ? 248 : 247;
        break;
    case HitGuideHorizontal:
        if (helpful)
            own = 207;
        else
            system = IDC_SIZENS;
        break;
    case HitGuideVertical:
        if (helpful)
            own = 208;
        else
            system = IDC_SIZEWE;
        break;
    case HitPageHint:
        own = 216;
        break;
    case HitDragOutline:
        own = helpful ? 206 : 145;
        break;
    case HitPan:
        own = kPanCursor;
        break;
    default:
        break;
    }
    // A cursor picture the resources lack gives the system's arrow.
    if (own != 0)
        cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // The result is true in all cases, so the fallback has to leave a usable cursor behind.
    // Because system is still the arrow when an own cursor was chosen, a failed load ends there.
    if (own == 0 || cursor == nullptr)
        cursor = ::LoadCursor(nullptr, system);
    return true;
}

Q2DLtGeneral CBaseMt::GetSpreadToRuler() const
{
    CPoint origin(0, 0);
    if (m_pView != nullptr)
        if (const RulerMan* pRulers = m_pView->GetRulers())
            origin = pRulers->GetOrigin();
    // Shifts by the ruler's origin so that shown positions match the rulers: with the origin at
    // (100, 50), the spread point (130, 80) reads as (30, 30).
    return Q2DLtGeneral(1.0, 0.0, -origin.x, 0.0, 1.0, -origin.y);
}

bool CBaseMt::GetStatusText(CString& text, CSelectionBox& box)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    switch (m_nHitCode) {
    case HitSelection:
    case HitSelectionLocked:
        if (pSelection != nullptr)
            box.FormatStatus(text, pSelection->GetDescription(), GetSpreadToRuler());
        else
            text.Empty();
        break;
    case HitMarquee: {
        CRect rect = GetDragRect();
        // Layout coordinates include the spread's place in the view, so the rectangle is converted
        // to the spread before it is shown.
        GetLayoutToSpread(m_pView != nullptr ? m_pView->GetSpreadAtPoint(rect.TopLeft()) : 0).ApplyToMaxRect(rect);
        FormatUnits(text, LoadText(IDS_TOOL_SELECTING), static_cast<const RECT*>(&rect));
        break;
    }
    case HitGuideHorizontal:
    case HitGuideVertical:
        FormatUnits(text, LoadText(IDS_TOOL_GUIDE), m_nHitCode == HitGuideHorizontal ? -3 : -2, m_nGuidePosition);
        text += L" " + LoadText(IDS_TOOL_CLICK_DRAG_MOVE);
        break;
    case HitPageHint:
        text = LoadText(IDS_TOOL_PAGE_HINT);
        break;
    default:
        text = LoadText(IDS_TOOL_POINTER_HINT);
        break;
    }
    return true;
}

bool CBaseMt::SetupSelectionBox(CSelectionBox& box)
{
    if (m_pView == nullptr)
        return false;
    // The drag flag is tested too, since the hit code can still say marquee after the drag has
    // ended. The raw rectangle is passed so that its first corner stays the point where the drag
    // began.
    if (m_nHitCode == HitMarquee && m_bDragging) {
        const CRect raw = GetDragRect(true);
        const int spread = m_pView->GetSpreadAtPoint(raw.TopLeft());
        box.InitRectAndTransform(spread, raw, GetLayoutToSpread(spread), -1);
        return true;
    }
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr)
        return false;
    pSelection->SetupSelectionBox(box, nullptr);
    if (m_bNudgePending) {
        CRect rect = pSelection->GetBox(false);
        m_ltNudgePreview.ApplyTo(rect);
        rect.NormalizeRect();
        // The box is shown already changed by the preview, so the transform first undoes that
        // change, then applies the selection's own transform and last the nudge. If the preview
        // moves the left edge from 10 to 15, the inverse takes 15 back to 10, and the nudge is not
        // counted twice.
        Q2DLtGeneral transform = m_ltNudgePreview.GetInverse();
        transform += pSelection->GetTransform();
        transform += m_ltNudge;
        box.m_box = rect;
        box.m_transform = transform;
    }
    return true;
}

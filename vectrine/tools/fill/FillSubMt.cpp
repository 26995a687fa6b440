/*
 * Edits one fill or transparency on the page through draggable handles and a path. The editor
 * works on its own copy of the fill: a hit test decides what a press means, the drag start saves a
 * copy to return to, live steps write the working fill to the selection, and CommitEdit ends the
 * edit. The owning tool's colour target decides whether fills, line fills or both are written,
 * while a transparency ignores it. Handles and path are drawn in an inverting mode, so the state
 * they are drawn from must not change while they are on screen.
 */
#include "tools/fill/FillSubMt.h"

#include "Vectrine/AttributesRes.h"
#include "Vectrine/FillToolsRes.h"
#include "Vectrine/FillsRes.h"
#include "model/document/DocHint.h"
#include "model/document/SpreadRect.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocEditScope.h"
#include "tools/DragStart.h"
#include "tools/fill/FillTransMt.h"
#include "view/VectrineView.h"
#include "view/ViewHit.h"

#include <Common/ResString.h>
#include <QuarnGDI/colour/MonoColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

IMPLEMENT_DYNAMIC(CFillSubMt, CBaseMt)

CFillSubMt::CFillSubMt(CBaseMt* pOwner, const QuarnGDI::CFill& fill)
    : m_pFill(fill.Clone())
    , m_pOwner(pOwner)
{
    // The last stop starts out selected: with two stops that is handle 1. A gradient without stops
    // gives -1, which matches no handle.
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(m_pFill.get()))
        m_nSelectedHandle = static_cast<int>(pGradient->GetStopCount()) - 1;
}

CFillSubMt::~CFillSubMt() = default;

bool CFillSubMt::IsOwnedByFillTool() const
{
    // The owner is held as a plain CBaseMt, so it may be null or another kind of tool; the cast
    // gives null for both.
    const auto* pFront = dynamic_cast<const CFillTransMt*>(m_pOwner);
    return pFront != nullptr && !pFront->EditsTransparency();
}

int CFillSubMt::GetColourTarget() const
{
    const auto* pFront = dynamic_cast<const CFillTransMt*>(m_pOwner);
    // Without a fill tool as owner the answer is 4, which has neither the fill bit nor the line
    // bit, so ApplyFillToObject then changes neither.
    return pFront != nullptr ? pFront->GetColourTarget() : 4;
}

CFilledDo* CFillSubMt::FirstFilledObject() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
}

// The spread remembered by Activate or OnDragStart comes first, then the selection's, then the
// view's current one, and 0 without a view. Deactivate sets m_nSpread to -1 to bring the fallbacks
// back into play.
int CFillSubMt::EditSpread() const
{
    if (m_nSpread >= 0)
        return m_nSpread;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection != nullptr && pSelection->GetCount() > 0)
        return pSelection->GetSpreadIndex();
    return m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : 0;
}

Q2DLtGeneral CFillSubMt::SpreadToWindow() const
{
    Q2DLtGeneral toWindow = GetSpreadToLayout(EditSpread());
    // The order counts: points go from spread to layout first, and the view's layout to window
    // step is appended to that.
    if (m_pView != nullptr)
        toWindow += m_pView->m_ltLayoutToWindow;
    return toWindow;
}

// --- hit testing ----------------------------------------------------------------------

int CFillSubMt::HitTestHandle(const CPoint& layout)
{
    std::vector<CPoint> points;
    GetHandlePoints(points);
    for (size_t i = 0; i < points.size(); ++i) {
        // The selected handle is tested with its own box size, matching the extra box DrawHandles
        // gives it. Where handles overlap, the lowest index wins.
        const int box = static_cast<int>(i) == m_nSelectedHandle ? kSelectedHandleBox : kHandleBox;
        if (IsClose(points[i], layout, box))
            return static_cast<int>(i);
    }
    return -1;
}

void CFillSubMt::HitTestToolPart(CVectrineView*, const CPoint& layout, CViewHit& hit)
{
    // A handle is tried before the path, so a point close to both counts as the handle.
    if (HitTestHandle(layout) >= 0)
        hit.m_nKind = 3;
    else if (IsOnPath(layout, 180))
        hit.m_nKind = 2;
    else
        hit.m_nKind = CViewHit::None;
    hit.m_object = nullptr;
    hit.m_nPart = -1;
}

void CFillSubMt::HitTest(UINT flags, const CPoint& layout)
{
    const int before = m_nHitCode;
    // m_nHitHandle is set on every test and is -1 off the handles; OnPress relies on it being in
    // step with m_nHitCode.
    m_nHitHandle = HitTestHandle(layout);
    if (m_nHitHandle >= 0)
        m_nHitCode = HitHandle;
    else if (IsValid() && IsOnPath(layout, kPathTolerance))
        m_nHitCode = HitToolDefined;
    else {
        // Away from handles and path the base class decides the hit code, and the feedback check
        // below is left out.
        CBaseMt::HitTest(flags, layout);
        return;
    }
    // Feedback is refreshed only when the hit code changes, not for every move of the pointer.
    if (m_nHitCode != before && m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

void CFillSubMt::OnRButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    if (pView != nullptr)
        HitTest(flags, pView->WindowToLayout(window));
}

// --- presses and drags ----------------------------------------------------------------

void CFillSubMt::OnPress(UINT flags, const CPoint& layout)
{
    // The selected handle is drawn with an extra box, so feedback is suspended while the selection
    // of handles changes and resumed once the press is dealt with.
    SuspendFeedback();
    if (m_nHitCode == HitHandle) {
        m_nSelectedHandle = m_nHitHandle;
        BeginDrag(HitHandleDrag, flags, layout);
    } else if (m_nHitCode == HitToolDefined) {
        BeginDrag(HitRectDrag, flags, layout);
    } else if (PickOleDragMode(flags) != 0) {
        BeginDrag(HitRectDrag, flags, layout);
    } else {
        SelectAtPoint(flags, layout);
    }
    ResumeFeedback();
}

// Prepares everything the drag steps and CommitEdit depend on. The copy is saved before the base
// class starts, while the fill is still as the user found it.
void CFillSubMt::OnDragStart()
{
    SaveCopy();
    CBaseMt::OnDragStart();
    // The first call of ApplyDuringDrag then leaves the objects alone and clears the flag.
    m_bSkipLive = true;
    if (CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr)
        pSelection->Set3dEffects(true);
    if (m_pView != nullptr)
        m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragStart);
    // If no spread lies under the starting point, m_nSpread is negative here, so EditSpread takes
    // the selection's or the view's spread instead of returning the same value.
    if (m_nSpread < 0)
        m_nSpread = EditSpread();
    // The handle is looked up again at the point where the drag began, as the pointer may have
    // moved on since the press.
    m_nHitHandle = HitTestHandle(m_ptDragStart);
}

void CFillSubMt::OnDragEnd(UINT flags)
{
    CBaseMt::OnDragEnd(flags);
    CommitEdit();
}

bool CFillSubMt::OnDragFinished()
{
    // Turns off again what OnDragStart switched on for the selection.
    if (CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr)
        pSelection->Set3dEffects(false);
    return false;
}

// --- applying the fill ----------------------------------------------------------------

void CFillSubMt::SaveCopy() { m_pSaved.reset(m_pFill->Clone()); }

void CFillSubMt::ApplyFillToObject(CBaseDo& object, const QuarnGDI::CFill& fill) const
{
    // A transparency has a place of its own on the object, so the colour target is not asked.
    if (fill.IsTransparency()) {
        object.SetTransparency(fill);
        return;
    }
    // The target is read as bits: 1 sets the fill, 2 the line's, 3 both, and 4 neither.
    const int target = GetColourTarget();
    if ((target & 1) != 0)
        object.SetFill(fill, false, false);
    if ((target & 2) != 0)
        object.SetLineFill(fill);
}

// Shows the working fill on the objects while the button is held. With real-time editing off, a
// step applies only if WaitForDragStart reports no activity, so quick moves shift just the
// handles.
void CFillSubMt::ApplyDuringDrag(UINT flags)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (!m_bSkipLive && (flags & MK_LBUTTON) != 0 && m_pDoc != nullptr && pSelection != nullptr &&
        pSelection->GetCount() > 0) {
        bool apply = true;
        // Feedback is resumed for the wait, so the handles stay visible, and suspended again
        // afterwards to keep the calls paired.
        if (!CPreferences::Tools().IsRealTimeEditing()) {
            // The objects follow only once the pointer rests.
            m_pView->ResumeToolFeedback(0);
            const UINT activity = WaitForDragStart(m_pView, kRestBeforeApply);
            m_pView->SuspendToolFeedback(0);
            apply = activity == 0;
        }
        if (apply) {
            m_pDoc->OpenCmdGroup();
            for (const CBaseDoPtr& object : pSelection->GetObjects()) {
                if (!object)
                    continue;
                // The area is invalidated both before and after the change, because the new fill
                // may alter the object's bounds and the old area has to be repainted too.
                CSpreadRect area(EditSpread(), object->GetBoundsRect(2));
                m_pDoc->BroadcastHint(DocHint::InvalidateArea, &area);
                ApplyFillToObject(*object, *m_pFill);
                CSpreadRect after(EditSpread(), object->GetBoundsRect(2));
                m_pDoc->BroadcastHint(DocHint::InvalidateArea, &after);
            }
            m_pDoc->CloseCmdGroup();
        }
    }
    m_bSkipLive = false;
}

// Ends an edit by writing the working fill to every selected object in one scope. m_pSaved marks
// an open edit: without it nothing happens, and as it is cleared on both ways out, a second call
// has no effect.
void CFillSubMt::CommitEdit()
{
    if (!m_pSaved)
        return;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CBaseDo* pFirst = pSelection != nullptr && pSelection->GetCount() > 0 ? pSelection->GetItem(0) : nullptr;
    // Moved out of the member, so the replaced fill serves this commit only and cannot leak into
    // the next one.
    const std::unique_ptr<QuarnGDI::CFill> original = std::move(m_pOriginal);
    if (!IsValid()) {
        // A degenerate fill goes back to what it was; the document keeps its
        // own, or gets back the one a default fill stood in for.
        m_pFill.reset(m_pSaved->Clone());
        m_pSaved.reset();
        if (original && pFirst != nullptr && m_pDoc != nullptr) {
            CDocEditScope scope(*m_pDoc);
            ApplyFillToObject(*pFirst, *original);
        }
        return;
    }
    // Live steps may already have changed the first object. It gets its starting fill back before
    // the named scope opens, so that the step runs from that fill and not from the last live
    // state.
    if (m_bNamedChange && pFirst != nullptr)
        ApplyFillToObject(*pFirst, original ? *original : *m_pSaved);
    m_pSaved.reset();
    // The flag covers the end of the scope as well: the scope closes with the inner block, before
    // the flag is cleared.
    m_bApplying = true;
    if (m_pDoc != nullptr && pSelection != nullptr && pSelection->GetCount() > 0) {
        const CString name(QCResString(IDS_CMD_FILL));
        CDocEditScope scope(*m_pDoc, m_bNamedChange ? &name : nullptr);
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            if (object)
                ApplyFillToObject(*object, *m_pFill);
    }
    m_bApplying = false;
}

void CFillSubMt::CommitNamedEdit()
{
    // The previous setting is put back afterwards, so a named commit does not turn later ones into
    // named ones.
    const bool named = m_bNamedChange;
    m_bNamedChange = true;
    CommitEdit();
    m_bNamedChange = named;
}

void CFillSubMt::ApplyTransparencyToSelection(const QuarnGDI::CFill& transparency)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    // The tool takes up the new transparency when the scope ends.
    const CString name { QCResString(IDS_CMD_TRANSPARENCY) };
    CDocEditScope scope(*m_pDoc, &name);
    for (const CBaseDoPtr& object : pSelection->GetObjects()) {
        if (!object)
            continue;
        // Each object gets a fresh clone, since Transform alters the fill. The clone is mapped
        // from the default control rectangle to that object's bounds, so every object shows the
        // transparency across its own extent.
        std::unique_ptr<QuarnGDI::CFill> copy(transparency.Clone());
        copy->Transform(QuarnGDI::CFill::GetDefaultControlRect(), object->GetBoundsRect(0));
        object->SetTransparency(*copy);
    }
}

void CFillSubMt::SetFill(const QuarnGDI::CFill& fill) { m_pFill.reset(fill.Clone()); }

// --- levels and colours ---------------------------------------------------------------

int CFillSubMt::GetLevel(int) const
{
    // Level -1 means there is none to show: the fill is not a transparency, or it is one that is
    // neither empty nor flat.
    if (!m_pFill->IsTransparency())
        return -1;
    if (dynamic_cast<const QuarnGDI::CTransparencyNone*>(m_pFill.get()) != nullptr)
        return 255;
    if (const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(m_pFill.get()))
        return pFlat->GetLevel();
    return -1;
}

// Takes a level on the opposite scale to the stored one: 55 builds a flat transparency of 200,
// while 0 becomes an empty one, which GetLevel reports as 255. Values outside 0 to 255 are
// clamped. SaveCopy must come first, as CommitEdit does nothing without a saved fill.
void CFillSubMt::SetLevel(int level, int)
{
    SaveCopy();
    // The feedback is redrawn on either side of the swap, because handles and path depend on the
    // fill being replaced.
    RedrawFeedback(m_pView, true);
    level = std::clamp(level, 0, 255);
    if (level == 0)
        m_pFill = std::make_unique<QuarnGDI::CTransparencyNone>();
    else
        m_pFill = std::make_unique<QuarnGDI::CTransparencyFlat>(255 - level);
    RedrawFeedback(m_pView, false);
    CommitNamedEdit();
}

namespace {

// Returns a new solid fill that the caller owns. With two stops, key 4 gives null, or the colour
// of key 1 when clamping is asked for; a negative key or an empty gradient gives null either way.
QuarnGDI::CFill* SolidOfKey(const QuarnGDI::CFillGradient& gradient, int key, bool clampToLast)
{
    const int count = static_cast<int>(gradient.GetStopCount());
    if (key < 0 || count == 0)
        return nullptr;
    if (key >= count) {
        if (!clampToLast)
            return nullptr;
        key = count - 1;
    }
    return new QuarnGDI::CFillSolid(*gradient.GetColourIntPairs()[key].GetColour());
}

} // namespace

QuarnGDI::CFill* CFillSubMt::GetFillColour() const
{
    CFilledDo* pObject = FirstFilledObject();
    if (pObject == nullptr)
        return nullptr;
    const QuarnGDI::CFill& fill = pObject->GetFill(false, false);
    // When the tool is not editing the fill, the whole fill is returned, gradients included. When
    // it is, a gradient answers with the selected handle's key alone. The caller owns the result
    // in both cases.
    if ((GetColourTarget() & 1) == 0)
        return fill.Clone();
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill))
        return SolidOfKey(*pGradient, HandleToKey(m_nSelectedHandle), false);
    if (fill.IsSolid())
        return fill.Clone();
    return nullptr;
}

QuarnGDI::CFill* CFillSubMt::GetLineColour() const
{
    CFilledDo* pObject = FirstFilledObject();
    if (pObject == nullptr)
        return nullptr;
    const QuarnGDI::CFill& fill = pObject->GetLineFill();
    if ((GetColourTarget() & 2) == 0)
        return fill.Clone();
    // Unlike GetFillColour, a key past the end falls back to the last stop, so the line still
    // yields a colour when the selected handle has no key in its gradient.
    if (const auto* pGradient = dynamic_cast<const QuarnGDI::CFillGradient*>(&fill))
        return SolidOfKey(*pGradient, HandleToKey(m_nSelectedHandle), true);
    if (fill.IsSolid())
        return fill.Clone();
    return nullptr;
}

// Height over width of the first selected object: 200 wide and 100 high gives 0.5. No selection or
// no width gives 1, which also avoids dividing by zero.
float CFillSubMt::GetAspectRatio() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->GetItem(0) == nullptr)
        return 1.0f;
    const CRect& bounds = pSelection->GetItem(0)->GetBoundsRect(0);
    if (bounds.Width() <= 0)
        return 1.0f;
    return static_cast<float>(bounds.Height()) / static_cast<float>(bounds.Width());
}

// --- feedback -------------------------------------------------------------------------

void CFillSubMt::Activate(CVectrineView*) { m_nSpread = m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : -1; }

void CFillSubMt::Deactivate(CVectrineView* pView)
{
    m_nSpread = -1;
    HideFeedback(pView);
}

void CFillSubMt::DrawSelectionOutline(CDC& dc)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_bInDragStep ||
        !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&pen);
    // Objects turned in 3-D show their own outline; the rest the box.
    if (m_bDragging || !Draw3dOutlines(dc, *pSelection, true)) {
        CRect bounds = pSelection->GetDisplayBounds();
        Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
        toWindow += m_pView->m_ltLayoutToWindow;
        // The corners are transformed one by one, so the outline also holds under a rotating
        // transform. The first corner is repeated to close the line.
        CPoint corners[5] = { bounds.TopLeft(), CPoint(bounds.right, bounds.top), bounds.BottomRight(),
                              CPoint(bounds.left, bounds.bottom), bounds.TopLeft() };
        toWindow.ApplyTo(corners, 5);
        dc.Polyline(corners, 5);
    }
    dc.SelectObject(pOldPen);
}

void CFillSubMt::DrawHandles(CDC& dc)
{
    std::vector<CPoint> points;
    GetHandlePoints(points);
    if (points.empty() || m_pView == nullptr)
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    for (size_t i = 0; i < points.size(); ++i) {
        const CPoint at = m_pView->LayoutToWindow(points[i]);
        const auto box = [&](int side) {
            // The box is centred on the handle: a side of 7 runs from 3 left of it to 4 right, and
            // Rectangle leaves out the right and bottom edge, which makes 7 pixels.
            const int half = side / 2;
            dc.Rectangle(at.x - half, at.y - half, at.x - half + side, at.y - half + side);
        };
        box(kHandleBox);
        // The selected handle gets the second box on top of the ordinary one.
        if (static_cast<int>(i) == m_nSelectedHandle)
            box(kSelectedHandleBox);
    }
    dc.SelectObject(pOldPen);
}

void CFillSubMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    // In this mode a second identical drawing restores the pixels, which is how feedback is
    // erased. The null brush keeps the handle boxes hollow.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    {
        // The dotted pen serves the path, since DrawSelectionOutline selects a pen of its own. The
        // inner block lets the pen be destroyed only after the old one is back in the device
        // context.
        CPen dotted(PS_DOT, 1, RGB(0, 0, 255));
        CPen* pOldPen = dc.SelectObject(&dotted);
        DrawSelectionOutline(dc);
        DrawPath(dc, SpreadToWindow());
        dc.SelectObject(pOldPen);
    }
    DrawHandles(dc);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldRop);
}

// Hovering over a handle and dragging it share one cursor; anything else but the path gets the
// general one. If the resource does not load, the system arrow stands in, so there is a cursor in
// any case.
bool CFillSubMt::GetCursor(HCURSOR& cursor)
{
    UINT own = IDC_FILL_EDIT;
    if (m_nHitCode == HitHandle || m_nHitCode == HitHandleDrag)
        own = IDC_FILL_HANDLE;
    else if (m_nHitCode == HitToolDefined)
        own = IDC_FILL_PATH;
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CFillSubMt::GetStatusText(CString& text, CSelectionBox&)
{
    text.Empty();
    return true;
}

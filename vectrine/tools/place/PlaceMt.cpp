/*
 * Holds one placeable thing and puts it on a spread, at its natural size after a click or in the
 * rectangle dragged. SetPlaceable hands the thing over, HitTest fits its rectangle to the pointer
 * while it is held, and the drag handlers then build m_rect in spread coordinates until OnDragEnd
 * passes it to Place. The tool owns the thing up to that point, and deactivation or an abandoned
 * drag deletes it. Drags with another hit code, such as a pan, go to CBaseMt.
 */
#include "tools/place/PlaceMt.h"

#include "Vectrine/ToolsRes.h"
#include "model/selection/SelectionBox.h"
#include "tools/CreationRect.h"
#include "tools/place/Placeable.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CPlaceMt, CBaseMt)

CPlaceMt::CPlaceMt() = default;

CPlaceMt::~CPlaceMt() = default;

// Takes ownership; a thing still held from before is deleted. Sizes of zero are accepted and
// handled in GetPlacedSize.
void CPlaceMt::SetPlaceable(CPlaceable* pPlaceable, int width, int height, UINT commandId)
{
    m_pPlaceable.reset(pPlaceable);
    m_nCommandId = commandId;
    m_natural = m_aspect = CSize(width, height);
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(19);
}

// One missing dimension is enough for the default: 300 by 0 also gives the square.
CSize CPlaceMt::GetPlacedSize() const
{
    // A thing without a size of its own is an inch square.
    if (m_natural.cx <= 0 || m_natural.cy <= 0)
        return CSize(kDefaultSize, kDefaultSize);
    return m_natural;
}

void CPlaceMt::Deactivate(CVectrineView* pView)
{
    // A thing still held here was not placed, so it goes with the tool's activity.
    m_pPlaceable.reset();
    CBaseMt::Deactivate(pView);
}

// --- the gesture ------------------------------------------------------------------------

void CPlaceMt::HitTest(UINT, const CPoint& layout)
{
    // During a drag m_rect and the hit code belong to the drag handlers, and hovering must not
    // overwrite them.
    if (m_bDragging)
        return;
    if (m_pPlaceable && m_pView != nullptr) {
        m_nHitCode = HitHolding;
        const CSize size = GetPlacedSize();
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->FitRect(m_rect, m_nSpread, m_pView->LayoutToWindow(layout), size.cx, size.cy, 0);
    } else {
        m_nHitCode = HitNothing;
    }
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(18);
}

void CPlaceMt::OnPress(UINT flags, const CPoint& layout)
{
    // A layer that cannot be edited starts nothing; the thing stays held.
    if (!m_pPlaceable || !IsCurrentLayerEditableAt(layout))
        return;
    BeginDrag(HitPlacing, flags, layout);
}

void CPlaceMt::OnDragStart()
{
    if (m_nHitCode != HitPlacing) {
        CBaseMt::OnDragStart();
        return;
    }
    if (m_pView == nullptr)
        return;
    // A negative spread index becomes 0, so that the lookups below get a usable one.
    m_nSpread = std::max(0, m_pView->GetSpreadAtPoint(m_ptDragStart));
    CPoint start = m_ptDragStart;
    GetLayoutToSpread(m_nSpread).ApplyTo(start);
    if (CViewSnapper* pSnapper = m_pView->GetSnapper()) {
        pSnapper->SnapPosition(start, m_nSpread, 0);
        // Sets the snapped start as the anchor and the thing's own proportions as the ratio;
        // OnDragFinished clears the snapper again.
        pSnapper->SetAnchorAndRatio(start, m_aspect.cx, m_aspect.cy);
    }
    m_rect = CRect(start, start);
}

void CPlaceMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode != HitPlacing) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    if (m_pView == nullptr)
        return;
    // Both corners are worked out afresh from the raw drag points, so snapping does not build up
    // from one update to the next.
    const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
    CPoint start = m_ptDragStart, current = m_ptDragCurrent;
    toSpread.ApplyTo(start);
    toSpread.ApplyTo(current);
    m_rect = GetCreationRect(m_pView->GetSnapper(), m_nSpread, start, current, flags);
}

void CPlaceMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode != HitPlacing) {
        // A pan with the middle button.
        CBaseMt::OnDragEnd(flags);
        return;
    }
    if (!m_pPlaceable || m_pView == nullptr)
        return;
    // OnDragUpdate may have left a tiny rectangle here, which is replaced as a whole.
    if (IsOverSmallDragRect()) {
        // A click: the natural size from the snapped press point.
        CPoint start = m_ptDragStart;
        GetLayoutToSpread(m_nSpread).ApplyTo(start);
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->SnapPosition(start, m_nSpread, 0);
        m_rect = CRect(start, GetPlacedSize());
    }
    // The next tool (the pointer after placing) takes over; the thing is
    // kept out of this tool's deactivation.
    std::unique_ptr<CPlaceable> placeable = std::move(m_pPlaceable);
    // Copied before the command, since the tool change may deactivate this tool and m_pView cannot
    // be counted on afterwards.
    CVectrineView* pView = m_pView;
    SendCommand(ID_TOOL_NEXT);
    // Runs after the tool change, so what Place does happens with the next tool in charge. The
    // local pointer deletes the thing on return.
    placeable->Place(pView, m_nSpread, m_rect, -1);
}

// After a completed placing the pointer is already empty; after a cancelled drag the thing is
// deleted here. The hit code is reset before the base class runs.
bool CPlaceMt::OnDragFinished()
{
    // Whatever ended the drag, nothing is left to place.
    m_pPlaceable.reset();
    if (m_pView != nullptr)
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ClearAxis();
    m_nHitCode = HitNothing;
    return CBaseMt::OnDragFinished();
}

// --- feedback ---------------------------------------------------------------------------

void CPlaceMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (!m_bDragging || m_nHitCode != HitPlacing) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    // Transforms are chained in order, spread to layout and then layout to window.
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpread);
    toWindow += pView->m_ltLayoutToWindow;
    CRect rect = m_rect;
    toWindow.ApplyTo(rect);
    // A drag up or to the left gives corners in reverse order, which are put right here.
    rect.NormalizeRect();
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Drawing the same rectangle a second time in this mode restores the pixels, so the erasing
    // flag is not needed in this branch.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    dc.Rectangle(rect);
    dc.SetROP2(oldRop);
    // The pen is a local and must be out of the DC before it is destroyed.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CPlaceMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode != HitHolding && m_nHitCode != HitPlacing)
        return CBaseMt::GetCursor(cursor);
    // Without an application object or the cursor resource, the system cross is used.
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(140) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CPlaceMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (m_nHitCode != HitHolding && m_nHitCode != HitPlacing)
        return CBaseMt::GetStatusText(text, box);
    // True is returned even when the text stays empty, so the base class's text does not appear
    // while placing.
    text.Empty();
    if (m_pPlaceable && SetupSelectionBox(box))
        box.FormatStatus(text, m_pPlaceable->GetDescription(), GetSpreadToRuler());
    return true;
}

bool CPlaceMt::SetupSelectionBox(CSelectionBox& box)
{
    if (m_nHitCode != HitHolding && m_nHitCode != HitPlacing)
        return CBaseMt::SetupSelectionBox(box);
    // While the drag is small enough to count as a click, the box takes the natural size from the
    // same corner instead of the few units dragged.
    CRect rect = m_rect;
    if (m_bDragging && IsOverSmallDragRect())
        rect = CRect(m_rect.TopLeft(), m_natural);
    // The rectangle is already in spread coordinates, so the transform is the identity.
    box.InitRectAndTransform(m_nSpread, rect, Q2DLtGeneral(), 0);
    return true;
}

/*
 * Creates shapes from a prototype that the tool keeps ready. Moving the mouse computes the box a
 * click would give; a drag then fixes the spread at its start, resizes the prototype on each
 * update and draws its outline by inverting pixels. The release gives the prototype the document's
 * defaults, puts a fresh one in its place and adds the finished shape to the spread. Pan drags and
 * other hit codes go to the base class. Rectangles are in spread units, while the mouse points
 * arrive in layout units.
 */
#include "tools/quickshape/QShapeMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/selection/SelectionBox.h"
#include "model/undo/ObjectPlacing.h"
#include "tools/CreationRect.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <QuarnGDI/contexts/ScreenRC.h>

IMPLEMENT_DYNCREATE(CQShapeMt, CBaseMt)

namespace {

constexpr UINT kShapeCreateCursor = 147;
constexpr UINT kShapePanCursor = 439;

} // namespace

// The prototype exists from the start, so the status text can name the shape before any drag.
CQShapeMt::CQShapeMt() { MakePrototype(); }

CQShapeMt::~CQShapeMt() = default;

// Replaces the pointer instead of changing the old shape, which may just have been handed to the
// document by OnDragEnd.
void CQShapeMt::MakePrototype()
{
    m_pPrototype = new CQShapeDo;
    m_pPrototype->SetKind(m_nKind);
}

// Bounds set on the previous prototype are lost with it; the next drag update or click sets them
// again.
void CQShapeMt::SetShapeKind(int value, int kind)
{
    m_nKindValue = value;
    m_nKind = kind;
    MakePrototype();
}

void CQShapeMt::FillContextToolbarIds()
{
    for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_LINE_COLOUR, ID_CONTEXT_LINE_WIDTH, 0u, ID_CONTEXT_LINE_STYLE })
        AddContextToolbarId(id);
}

void CQShapeMt::HitTest(UINT, const CPoint& layout)
{
    if (m_pView == nullptr)
        return;
    m_nHitCode = HitCreate;
    // The box a click here would give.
    int spread = m_pView->GetSpreadAtPoint(layout);
    // Outside all spreads the current one is used, so m_nSpread still names a spread to work with.
    if (spread < 0)
        spread = m_pView->GetCurrentSpreadIndex();
    m_nSpread = spread;
    CPoint at = layout;
    GetLayoutToSpread(spread).ApplyTo(at);
    // With the default size, a pointer at (10000, 20000) gives the box (10000, 20000) to (82000,
    // 92000).
    m_rect = CRect(at, CSize(m_nDefaultWidth, m_nDefaultHeight));
    // Kept inside the visible page area, so that a click near an edge
    // makes a whole shape where the user can see it.
    if (CViewSnapper* pSnapper = m_pView->GetSnapper())
        pSnapper->FitRect(m_rect, m_nSpread, m_pView->LayoutToWindow(layout), m_nDefaultWidth, m_nDefaultHeight, 0);
    m_pView->UpdateMouseFeedback(0x12);
}

void CQShapeMt::OnPress(UINT flags, const CPoint& layout)
{
    // A press that would create on a layer that cannot be edited is swallowed here, so no drag
    // begins. Other hit codes are not checked.
    if (m_nHitCode == HitCreate && !IsCurrentLayerEditableAt(layout))
        return;
    CBaseMt::OnPress(flags, layout);
}

void CQShapeMt::OnDragStart()
{
    if (m_nHitCode == HitPan || m_pView == nullptr) {
        CBaseMt::OnDragStart();
        return;
    }
    // The spread is fixed for the whole drag. Later updates convert both corners with it, even
    // when the pointer has moved over another spread.
    m_nSpread = m_pView->GetSpreadAtPoint(m_ptDragStart);
    if (m_nSpread < 0)
        m_nSpread = m_pView->GetCurrentSpreadIndex();
    CPoint start = m_ptDragStart;
    GetLayoutToSpread(m_nSpread).ApplyTo(start);
    // The snapped start goes only to the snapper, as its anchor. m_ptDragStart itself stays
    // unsnapped.
    if (CViewSnapper* pSnapper = m_pView->GetSnapper()) {
        pSnapper->SnapPosition(start, m_nSpread, 0);
        pSnapper->SetAnchorAndRatio(start, 0, 0);
    }
}

void CQShapeMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan || m_pView == nullptr) {
        CBaseMt::OnDragUpdate(flags);
        return;
    }
    const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
    CPoint first = m_ptDragStart;
    CPoint second = m_ptDragCurrent;
    toSpread.ApplyTo(first);
    toSpread.ApplyTo(second);
    // The leading :: is needed: without it the name would find the member GetCreationRect, which
    // takes no arguments.
    m_rect = ::GetCreationRect(m_pView->GetSnapper(), m_nSpread, first, second, flags);
    if (m_pPrototype)
        m_pPrototype->SetBounds(m_rect);
}

// Lets SetupSelectionBox show the default size while the drag still counts as a click, although
// OnDragUpdate has already stored a tiny m_rect.
CRect CQShapeMt::GetReleaseRect() const
{
    if (m_nHitCode == HitCreating && IsOverSmallDragRect()) {
        CPoint start = m_ptDragStart;
        GetLayoutToSpread(m_nSpread).ApplyTo(start);
        return CRect(start, CSize(m_nDefaultWidth, m_nDefaultHeight));
    }
    return m_rect;
}

void CQShapeMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitPan || m_nHitCode != HitCreating || m_pView == nullptr || m_pDoc == nullptr || !m_pPrototype) {
        CBaseMt::OnDragEnd(flags);
        return;
    }
    // Replaces the few units of rectangle that a slightly shaky click left in m_rect and in the
    // prototype.
    if (IsOverSmallDragRect()) {
        // A click: the default size from the (snapped) press.
        CPoint corner = m_ptDragStart;
        GetLayoutToSpread(m_nSpread).ApplyTo(corner);
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->SnapPosition(corner, m_nSpread, 0);
        m_rect = CRect(corner, CSize(m_nDefaultWidth, m_nDefaultHeight));
        m_pPrototype->SetBounds(m_rect);
    }
    // The defaults are applied at release and before adding, so the shape enters the document
    // complete, with the defaults then in force.
    m_pDoc->GetObjectDefaults().ApplyTo(m_pPrototype.Get(), false);
    const CString description = LoadToolText(IDS_QS_CREATE) + m_pPrototype->GetTypeName();
    // The tool takes a new prototype before the old one is added. If it kept the same object, the
    // next drag's SetBounds would reshape the shape already in the document.
    Kernel::CPtr<CQShapeDo> added = m_pPrototype;
    MakePrototype();
    AddNewObject(m_pDoc, added.Get(), m_nSpread, description);
    // Sent last, when the shape has been added and the tool needs nothing more from this drag.
    SendCommand(ID_TOOL_NEXT);
}

void CQShapeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    if (!m_bDragging) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (m_nHitCode != HitCreating || hdc == nullptr || !m_pPrototype || pView == nullptr)
        return;
    // The curves are in spread units; adding the view's transform to the spread-to-layout one
    // takes them to window pixels in one go.
    Q2DPolyPolyCurve outline;
    m_pPrototype->GetCurves(&outline);
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpread);
    toWindow += pView->m_ltLayoutToWindow;
    CDC& dc = *CDC::FromHandle(hdc);
    CPen pen(PS_SOLID, 1, GetObjectHandleColour(nullptr));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // This mode combines pen and screen so that drawing the same outline a second time restores
    // the pixels. That is why erasing needs no branch of its own.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    dc.SetROP2(oldRop);
    // The old objects go back before the local pen is destroyed, as GDI does not delete a pen that
    // is still selected.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CQShapeMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    if (m_nHitCode == HitCreate || m_nHitCode == HitCreating)
        own = kShapeCreateCursor;
    else if (m_nHitCode == HitPan)
        own = kShapePanCursor;
    else
        return CBaseMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // Falls back to a system cursor when there is no application object or the resource does not
    // load.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, own == kShapeCreateCursor ? IDC_CROSS : IDC_ARROW);
    return true;
}

bool CQShapeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    const CString name = m_pPrototype ? m_pPrototype->GetTypeName() : CString();
    if (m_nHitCode == HitCreate) {
        text.Format(LoadToolText(IDS_QS_CREATE_HINT), static_cast<LPCTSTR>(name));
        return true;
    }
    if (m_nHitCode == HitCreating) {
        text = name + L". " + LoadToolText(IDS_QS_CANCEL_HINT);
        return true;
    }
    return CBaseMt::GetStatusText(text, box);
}

bool CQShapeMt::SetupSelectionBox(CSelectionBox& box)
{
    if (m_nHitCode != HitCreate && m_nHitCode != HitCreating)
        return CBaseMt::SetupSelectionBox(box);
    // The layer's object count is the index just above its top object: with four objects, at 0 to
    // 3, it is 4. Without a document, spread or current layer it stays 0.
    int layerPosition = 0;
    if (m_pDoc != nullptr)
        if (CSpread* pSpread = m_pDoc->GetSpread(m_nSpread))
            if (CLayer* pLayer = pSpread->GetCurrentLayer())
                layerPosition = pLayer->GetCount();
    box.InitRectAndTransform(m_nSpread, GetReleaseRect(), Q2DLtGeneral(), layerPosition);
    return true;
}

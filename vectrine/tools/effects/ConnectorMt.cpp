/*
 * Draws a new connector with one drag. HitTest keeps the object and connection point under the
 * pointer as the start; OnDragStart makes a draft that is not on the spread yet, OnDragUpdate
 * moves its second end, and OnDragEnd adds it and records the undo steps in one command group. An
 * object with index -1 stands for an end on an outline, no object for a free end. CConnectorMan
 * searches collected points, so they are collected again when the spread or an object's points
 * change. A path that makes nothing must call DropAddedStartPoint before Reset.
 */
#include "tools/effects/ConnectorMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <Q2DArrayPoint.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <cstdlib>
#include <memory>

IMPLEMENT_DYNCREATE(CConnectorMt, CBaseMt)

CConnectorMt::CConnectorMt() = default;

// A tool destroyed in the middle of a drag must not leave its extra connection point on the start
// object.
CConnectorMt::~CConnectorMt() { DropAddedStartPoint(); }

// m_pStartEdit doubles as the sign that a press has added a point. OnDragEnd releases it to the
// undo list once a connector is made, and this then does nothing; until then the saved points are
// put back and the unused undo step is freed.
void CConnectorMt::DropAddedStartPoint()
{
    if (m_pStartEdit && m_start)
        m_start->SetConnectionPoints(m_startPointsBefore);
    m_pStartEdit.reset();
}

// Clears m_start, which DropAddedStartPoint needs to put the points back; hence the order of the
// two.
void CConnectorMt::Reset()
{
    m_connector = nullptr;
    m_start = nullptr;
    m_end = nullptr;
    m_nStartIndex = m_nEndIndex = -1;
}

void CConnectorMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    if ((hint == 0 || (hint & (DocHint::CurrentLayer | DocHint::LayersChanged | DocHint::EndChange)) != 0) &&
        m_pDoc != nullptr && m_pView != nullptr && !m_bDragging) {
        // Skipped during a drag, which keeps the spread it began on: both ends are converted with
        // m_nSpread, and another value halfway would misplace them.
        m_nSpread = m_pView->GetCurrentSpreadIndex();
        m_pDoc->GetConnectorMan().CollectConPoints(m_nSpread, false);
    }
    CBaseMt::OnDocumentUpdate(pView, pSender, hint, pHint);
}

bool CConnectorMt::FindConPoint(const CPoint& point, CBaseDoPtr& object, int& index, CPoint& at) const
{
    object = nullptr;
    index = -1;
    if (m_pDoc == nullptr || m_pView == nullptr)
        return false;
    // A connection point within a handle of the pointer, an outline within
    // the objects' tolerance.
    CConnectorMan::conPointInfo found;
    // The reaches are window pixels turned into layout lengths, so they look the same on screen
    // whatever the zoom.
    if (!m_pDoc->GetConnectorMan().HitTestConPoint(found, point, m_pView->WindowToLayoutLength(4),
                                                   m_pView->WindowToLayoutLength(6)) ||
        found.object == nullptr)
        return false;
    object = found.object;
    index = found.index;
    // Written for an outline hit alone; with a connection point the caller's value stays and the
    // index tells where the end goes. HitTest and OnDragUpdate pass the same variable as point and
    // at, so this must come after the last use of point.
    if (index == -1)
        at = found.point;
    return true;
}

// The index is learnt by searching for the new point, not from the array's length, because it must
// be the number CConnectorMan knows the point by. If the search finds another object there, or
// just an outline, the answer is -1.
int CConnectorMt::AddConPoint(CBaseDo* pObject, const CPoint& point)
{
    Q2DArrayPoint points;
    points.Copy(pObject->GetConnectionPoints());
    points.Add(point);
    pObject->SetConnectionPoints(points);
    // The search below looks through the collected points, which lack the new one until this has
    // run.
    m_pDoc->GetConnectorMan().CollectConPoints(m_nSpread, false);
    CBaseDoPtr found;
    int index = -1;
    CPoint at = point;
    if (FindConPoint(point, found, index, at) && found.Get() == pObject)
        return index;
    return -1;
}

// --- the gesture ------------------------------------------------------------------------

void CConnectorMt::HitTest(UINT, const CPoint& layout)
{
    if (m_pView == nullptr)
        return;
    // The marks follow the pointer: they are taken off and drawn again.
    SuspendFeedback();
    const int spread = m_pView->GetSpreadAtPoint(layout);
    // Off the spreads the last one stays in force, so the pointer can still be converted.
    if (spread >= 0 && spread != m_nSpread && m_pDoc != nullptr) {
        m_nSpread = spread;
        m_pDoc->GetConnectorMan().CollectConPoints(m_nSpread, false);
    }
    m_startPoint = layout;
    GetLayoutToSpread(m_nSpread).ApplyTo(m_startPoint);
    FindConPoint(m_startPoint, m_start, m_nStartIndex, m_startPoint);
    ResumeFeedback();
    m_nHitCode = HitNothing;
    m_pView->UpdateMouseFeedback(2);
}

// A press starts a drag wherever it falls, since the start may be a free end.
void CConnectorMt::OnPress(UINT flags, const CPoint& layout) { BeginDrag(HitRectDrag, flags, layout); }

void CConnectorMt::OnDragStart()
{
    if (m_pDoc == nullptr)
        return;
    m_connector = new CConnectorDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(m_nKind, m_connector.Get()));
    if (router) {
        router->SetDocument(m_pDoc);
        m_connector->SetRouter(router.get(), false);
    }
    if (m_start && m_nStartIndex == -1) {
        // A press on an outline: the object gets a connection point there.
        m_pStartEdit = std::make_unique<CUndoEdit>(m_pDoc, m_nSpread);
        // The object goes into the undo step before its points change, so that undo returns to the
        // state without the new point.
        m_pStartEdit->Add(m_start.Get());
        // A separate copy, because the undo step is not played back when the drag makes nothing.
        m_startPointsBefore.Copy(m_start->GetConnectionPoints());
        m_nStartIndex = AddConPoint(m_start.Get(), m_startPoint);
        // If the point was not taken, the draft starts as a free end in the same place.
        if (m_nStartIndex == -1)
            m_start = nullptr;
    }
    // Null with -1 makes the end free; SetEndPoint then gives its place.
    m_connector->Connect(0, m_start.Get(), m_nStartIndex);
    m_connector->SetEndPoint(0, m_startPoint);
    m_endPoint = m_startPoint;
    m_connector->Connect(1, nullptr, -1);
    m_connector->SetEndPoint(1, m_endPoint);
    m_pDoc->GetObjectDefaults().ApplyTo(m_connector.Get(), false);
}

void CConnectorMt::OnDragUpdate(UINT)
{
    if (!m_connector)
        return;
    m_endPoint = m_ptDragCurrent;
    GetLayoutToSpread(m_nSpread).ApplyTo(m_endPoint);
    // On an outline hit m_endPoint is moved to the found outline point, so the draft and the mark
    // show where a release would add one.
    FindConPoint(m_endPoint, m_end, m_nEndIndex, m_endPoint);
    // An outline end stays free until the release adds its point.
    m_connector->Connect(1, m_nEndIndex == -1 ? nullptr : m_end.Get(), m_nEndIndex);
    m_connector->SetEndPoint(1, m_endPoint);
}

void CConnectorMt::OnDragEnd(UINT)
{
    // Measured in window pixels, so the zoom does not change what counts as a click. Both sides
    // must fall short: with a handle of 7 by 7, a drag of 3 by 5 is a click, while 3 by 20 makes a
    // connector.
    const CRect moved = LayoutToWindowRect(CRect(m_ptDragStart, m_ptDragCurrent));
    const CSize handle = GetHandleSize();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(m_nSpread) : nullptr;
    if (!m_connector || pSelection == nullptr || pSpread == nullptr ||
        (moved.Width() < handle.cx && moved.Height() < handle.cy)) {
        // A click makes nothing.
        DropAddedStartPoint();
        Reset();
        m_nHitCode = HitNothing;
        return;
    }
    m_pDoc->OpenCmdGroup();
    const CString description = LoadToolText(IDS_CONNECTOR_CREATE);
    // Connection points the gesture gave the objects go with the creation.
    if (m_pStartEdit)
        UndoDoc::AddUndoEvent(m_pDoc, m_pStartEdit.release(), &description);
    m_connector->UpdateEndPoints();
    if (m_nKind == Auto)
        m_pDoc->GetConnectorGraph().SetDirty();
    if (m_end && m_nEndIndex == -1) {
        // As with the start, the object is recorded before AddConPoint changes it. By now the
        // connector is sure to be made, so no copy for taking the point back is needed.
        auto* pEndEdit = new CUndoEdit(m_pDoc, m_nSpread);
        pEndEdit->Add(m_end.Get());
        UndoDoc::AddUndoEvent(m_pDoc, pEndEdit, &description);
        m_nEndIndex = AddConPoint(m_end.Get(), m_endPoint);
        // When the point is not taken, the end stays free at m_endPoint, as OnDragUpdate left it.
        if (m_nEndIndex != -1) {
            m_connector->Connect(1, m_end.Get(), m_nEndIndex);
            m_connector->SetEndPoint(1, m_endPoint);
        }
    }
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    pSpread->AddObject(m_connector.Get());
    // CUndoAdd below takes its object from the selection, so the connector has to be selected by
    // then.
    pSelection->SetSingle(m_connector.Get(), m_nSpread);
    m_connector->Reroute(false);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(*pSelection), &description);
    m_pDoc->GetConnectorMan().CollectConPoints(m_nSpread, false);
    Reset();
    m_pDoc->CloseCmdGroup();
    m_nHitCode = HitNothing;
}

void CConnectorMt::OnEscape(CVectrineView* pView)
{
    CBaseMt::OnEscape(pView);
    DropAddedStartPoint();
    Reset();
}

void CConnectorMt::FillContextToolbarIds()
{
    for (UINT id : std::initializer_list<UINT> { 1199u, 183u, 0u, 1748u, 0u, 184u, 0u, 1747u, 0u, ID_TOOL_DIRECT_CONNECTOR,
                                                 ID_TOOL_RIGHT_ANGLE_CONNECTOR, ID_TOOL_AUTO_CONNECTOR,
                                                 ID_TOOL_CONNECTION_POINT })
        AddContextToolbarId(id);
}

// --- feedback ---------------------------------------------------------------------------

void CConnectorMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpread);
    toWindow += pView->m_ltLayoutToWindow;
    CDC& dc = *CDC::FromHandle(hdc);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Under XOR a second pass with the same state takes the marks off again, which is why HitTest
    // changes the start between SuspendFeedback and ResumeFeedback.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), black(PS_SOLID, 1, RGB(0, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&red);
    // The connection points of the objects under the ends, marked by crosses.
    for (const CBaseDo* pObject : { m_start.Get(), m_end.Get() != m_start.Get() ? m_end.Get() : nullptr }) {
        // The second entry is null when both ends lie on one object: its crosses, drawn twice
        // under XOR, would vanish.
        if (pObject == nullptr)
            continue;
        Q2DArrayPoint points;
        pObject->GetSnapPoints(points, false);
        for (INT_PTR i = 0; i < points.GetSize(); ++i) {
            CPoint at = points[i];
            toWindow.ApplyTo(at);
            CConnectorMan::DrawConnectionPointMark(hdc, at, kConPointMarkSize);
        }
    }
    // An end on an outline, away from the points: a square where the press
    // or release adds a point.
    const struct {
        const CBaseDo* object;
        int index;
        CPoint point;
    } ends[] = { { m_start.Get(), m_nStartIndex, m_startPoint },
                 { m_bDragging ? m_end.Get() : nullptr, m_nEndIndex, m_endPoint } };
    for (const auto& end : ends) {
        if (end.object == nullptr || end.index != -1)
            continue;
        CPoint at = end.point;
        toWindow.ApplyTo(at);
        // Half of 12 is 6, so around x = 100 the square is given as 94 to 106.
        dc.Rectangle(at.x - kOutlineMarkSize / 2, at.y - kOutlineMarkSize / 2, at.x + kOutlineMarkSize / 2,
                     at.y + kOutlineMarkSize / 2);
    }
    // The connection points the ends are glued to, in two squares.
    dc.SelectObject(&black);
    for (const auto& end : ends) {
        if (end.object == nullptr || end.index < 0)
            continue;
        Q2DArrayPoint points;
        end.object->GetSnapPoints(points, false);
        if (end.index >= points.GetSize())
            continue;
        CPoint at = points[end.index];
        toWindow.ApplyTo(at);
        dc.Rectangle(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
        dc.Rectangle(at.x - 5, at.y - 5, at.x + 6, at.y + 6);
    }
    if (m_bDragging && m_connector) {
        // The draft is not on the spread, so it is routed and drawn here from the ends that
        // OnDragUpdate set. The final routing follows in OnDragEnd, with false.
        m_connector->UpdateEndPoints();
        m_connector->Reroute(true);
        Q2DPolyPolyCurve outline;
        m_connector->AddOutline(outline);
        dc.SelectObject(&blue);
        ForEachRing(outline, toWindow, [&](POINT* points, int count) { dc.Polyline(points, count); });
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CConnectorMt::GetCursor(HCURSOR& cursor)
{
    if (m_nKind < Direct || m_nKind > Auto)
        return CBaseMt::GetCursor(cursor);
    // The cursors follow one another in the order of Kind: Direct 465, RightAngle 466, Auto 467.
    // Renumbering either side breaks the match.
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(465 + m_nKind) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CConnectorMt::GetStatusText(CString& text, CSelectionBox&)
{
    const CString from = m_start ? m_start->GetTypeName() : CString();
    if (!m_bDragging) {
        if (!from.IsEmpty())
            text.Format(LoadToolText(IDS_CONNECTOR_START_WITH), from.GetString());
        else
            text = LoadToolText(IDS_CONNECTOR_START);
        return true;
    }
    const CString to = m_end ? m_end->GetTypeName() : CString();
    CString start, end;
    // In FormatUnits %p takes the address of a point and writes its coordinates, not a pointer
    // value.
    FormatUnits(start, L"(%p)", &m_startPoint);
    FormatUnits(end, L"(%p)", &m_endPoint);
    // The text depends on which ends have a name; an object whose type name is empty is reported
    // like a free end.
    if (!from.IsEmpty() && !to.IsEmpty())
        text.Format(LoadToolText(IDS_CONNECTOR_BOTH), from.GetString(), start.GetString(), to.GetString(), end.GetString());
    else if (!from.IsEmpty())
        text.Format(LoadToolText(IDS_CONNECTOR_FROM), from.GetString(), start.GetString(), end.GetString());
    else if (!to.IsEmpty())
        text.Format(LoadToolText(IDS_CONNECTOR_TO), start.GetString(), to.GetString(), end.GetString());
    else
        text.Format(LoadToolText(IDS_CONNECTOR_NEITHER), start.GetString(), end.GetString());
    return true;
}

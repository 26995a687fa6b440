/*
 * Lets the user add, move, select and delete extra connection points on the one selected object,
 * beside built-in points that stay fixed. HitTest turns the pointer position into a hit code,
 * OnPress picks a gesture from it, OnDragUpdate may turn an add into a marquee, and OnDragEnd
 * applies the result. The indices in m_selected and m_nHot run over one list, built-in points
 * first and extra ones from m_nBuiltIn on, and connectors count their glued points the same way.
 * Refill rebuilds that list and m_nBuiltIn, so it has to run before an index is interpreted.
 */
#include "tools/effects/ConnectorPointMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ObjectVisitor.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/selection/Selection.h"
#include "model/undo/DocEditScope.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"
#include "tools/effects/NearestOnOutline.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Q2DOutline.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CConnectorPointMt, CBaseMt)

namespace {

// Finds whether a connector is glued to the object at the point.
class CVCheckConnections : public CObjectVisitor
{
public:
    CVCheckConnections(const CBaseDo* pObject, int index) : m_pObject(pObject), m_nIndex(index) {}
    void VisitObject(CBaseDo* pVisited) override
    {
        if (auto* pConnector = dynamic_cast<CConnectorDo*>(pVisited))
            for (int end = 0; end < pConnector->GetEndCount(); ++end)
                if (pConnector->GetConnectedObject(end) == m_pObject && pConnector->GetConnectionPoint(end) == m_nIndex)
                    m_bFound = true;
    }
    bool Found() const { return m_bFound; }

private:
    const CBaseDo* m_pObject;
    int m_nIndex;
    // Once set it is not reset, so each point to be checked needs a fresh visitor.
    bool m_bFound { false };
};

// Moves the ends glued above a removed point down by one.
class CVDecrementConnections : public CObjectVisitor
{
public:
    // The index is the removed point's place in the combined list. With 5 removed, ends glued to 6
    // and 7 go to 5 and 6, while ends below 5 keep their number.
    CVDecrementConnections(CBaseDo* pObject, int index) : m_pObject(pObject), m_nIndex(index) {}
    void VisitObject(CBaseDo* pVisited) override
    {
        if (auto* pConnector = dynamic_cast<CConnectorDo*>(pVisited))
            for (int end = 0; end < pConnector->GetEndCount(); ++end)
                if (pConnector->GetConnectedObject(end) == m_pObject && pConnector->GetConnectionPoint(end) > m_nIndex)
                    pConnector->Connect(end, m_pObject, pConnector->GetConnectionPoint(end) - 1);
    }

private:
    CBaseDo* m_pObject;
    int m_nIndex;
};

} // namespace

// Gives the object whose points are edited: the only selected one, and only if it has snap points.
// Null covers a missing view, an empty or multiple selection and an unsuitable object, so callers
// need just one test.
CBaseDo* CConnectorPointMt::Edited() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return nullptr;
    CBaseDo* pObject = pSelection->GetItem(0);
    return pObject->HasSnapPoints() ? pObject : nullptr;
}

// Without an edited object the list ends up empty and m_nBuiltIn is 0, so no stale index range
// survives a change of selection.
void CConnectorPointMt::Refill()
{
    m_points.RemoveAll();
    m_nBuiltIn = 0;
    if (CBaseDo* pObject = Edited())
        m_nBuiltIn = pObject->GetSnapPoints(m_points, false);
}

// Returns the combined index of the point under a layout position, or -1. The search runs upwards,
// so a built-in point wins over an extra one at the same place.
int CConnectorPointMt::HitPoint(const CPoint& layout)
{
    Refill();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return -1;
    CPoint point = layout;
    GetLayoutToSpread(pSelection->GetSpreadIndex()).ApplyTo(point);
    // The reach is 6 / 2 + 1 = 4 window pixels turned into layout units, which keeps the catch
    // area equally large on screen at any zoom.
    const int reach = m_pView->WindowToLayoutLength(6 / 2 + 1);
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i)
        if (std::abs(m_points[i].x - point.x) <= reach && std::abs(m_points[i].y - point.y) <= reach)
            return static_cast<int>(i);
    return -1;
}

// Returns the nearest outline point only when it is closer than kOutlineSnap; otherwise the point
// comes back unchanged, so Ctrl does not pull in points placed well away from the outline.
CPoint CConnectorPointMt::SnapToOutline(const CBaseDo& object, const CPoint& point)
{
    Q2DOutline outline;
    object.GetExpandedOutline(&outline, 1);
    double distance = 0.0;
    const CPoint nearest = NearestOnOutline(outline, point, false, distance);
    return distance < kOutlineSnap ? nearest : point;
}

// --- the gesture ------------------------------------------------------------------------

void CConnectorPointMt::HitTest(UINT flags, const CPoint& layout)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr)
        return;
    m_nSpread = pSelection->GetCount() > 0 ? pSelection->GetSpreadIndex() : -1;
    // HitPoint also refreshes m_nBuiltIn, so it must come before the comparisons below. With 4
    // built-in points, index 3 is built in and 4 is the first extra one; a miss gives -1 and fails
    // both tests.
    m_nHot = HitPoint(layout);
    if (m_nHot >= m_nBuiltIn) {
        m_nHitCode = HitExtraPoint;
    } else if (m_nHot >= 0) {
        m_nHitCode = HitBuiltIn;
    } else {
        CBaseDoVector hits;
        // The search stops at the first hit that has snap points, so only the last entry can be
        // the match. It is tested again because the search may also end without one.
        m_pView->HitTestPointUntil(layout, false, hits, CHitStop { [](CBaseDo& hit) { return hit.HasSnapPoints(); } });
        CBaseDo* pTarget = nullptr;
        if (!hits.empty() && hits.back()->HasSnapPoints())
            pTarget = hits.back().Get();
        // The edited object itself is no target: a press on it should add a point, not select it
        // again.
        if (pTarget != nullptr && pTarget != Edited()) {
            m_target = pTarget;
            m_nHitCode = HitTarget;
        } else {
            m_target = nullptr;
            CBaseMt::HitTest(flags, layout);
        }
    }
    m_pView->UpdateMouseFeedback(2);
}

void CConnectorPointMt::OnPress(UINT flags, const CPoint& layout)
{
    switch (m_nHitCode) {
    case HitExtraPoint:
        // Shift only toggles the point in the selection and returns without starting a drag.
        if ((flags & MK_SHIFT) != 0) {
            const auto it = std::find(m_selected.begin(), m_selected.end(), m_nHot);
            if (it != m_selected.end())
                m_selected.erase(it);
            else
                m_selected.push_back(m_nHot);
            return;
        }
        // A point that is already selected keeps the whole selection, so that a group can be
        // dragged by any of its points. An unselected one replaces the selection.
        if (std::find(m_selected.begin(), m_selected.end(), m_nHot) == m_selected.end())
            m_selected = { m_nHot };
        BeginDrag(HitMovePoints, flags, layout);
        return;
    case HitBuiltIn:
        return;
    case HitTarget:
        // The selected indices belong to the points of the object edited so far and mean nothing
        // for the one about to be picked.
        m_selected.clear();
        CBaseMt::OnPress(flags, layout);
        return;
    default:
        // A press anywhere else starts as an add; OnDragUpdate makes it a marquee once the pointer
        // has moved far enough.
        BeginDrag(HitAddPoint, flags, layout);
        return;
    }
}

void CConnectorPointMt::OnDragStart()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection != nullptr && pSelection->GetCount() > 0)
        m_nSpread = pSelection->GetSpreadIndex();
    CBaseMt::OnDragStart();
}

void CConnectorPointMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitAddPoint) {
        const CRect moved = LayoutToWindowRect(CRect(m_ptDragStart, m_ptDragCurrent));
        const CSize handle = GetHandleSize();
        // The size is compared in window units, and one side reaching the handle size is enough.
        // The change is one way: shrinking the rectangle again does not bring the add back.
        if (moved.Width() >= handle.cx || moved.Height() >= handle.cy)
            m_nHitCode = HitMarqueePoints;
        return;
    }
    if (m_nHitCode != HitMovePoints && m_nHitCode != HitMarqueePoints)
        CBaseMt::OnDragUpdate(flags);
}

void CConnectorPointMt::OnDragEnd(UINT flags)
{
    CBaseDo* pObject = Edited();
    // The cases below convert combined indices with m_nBuiltIn, so the list has to match the
    // object as it is now.
    Refill();
    const bool ctrl = (flags & MK_CONTROL) != 0;
    switch (m_nHitCode) {
    case HitMovePoints: {
        if (pObject == nullptr || m_pDoc == nullptr)
            break;
        const Q2DLtGeneral toSpread = GetLayoutToSpread(m_nSpread);
        // Only the four matrix factors are applied, because an offset must not pick up a shift of
        // origin. With M11 = 0, M12 = 1, M21 = -1 and M22 = 0, a drag by (10, 0) becomes (0, -10).
        const CPoint offset(static_cast<int>(std::lround(toSpread.GetM11() * (m_ptDragCurrent.x - m_ptDragStart.x) +
                                                         toSpread.GetM12() * (m_ptDragCurrent.y - m_ptDragStart.y))),
                            static_cast<int>(std::lround(toSpread.GetM21() * (m_ptDragCurrent.x - m_ptDragStart.x) +
                                                         toSpread.GetM22() * (m_ptDragCurrent.y - m_ptDragStart.y))));
        const CString description = LoadToolText(IDS_CONPOINT_MOVE);
        CDocEditScope scope(*m_pDoc, &description);
        Q2DArrayPoint extra;
        extra.Copy(pObject->GetConnectionPoints());
        for (int s : m_selected) {
            // Turns the combined index into one of the object's own array; built-in points come
            // out negative and are skipped, as are indices past the end.
            const int k = s - m_nBuiltIn;
            if (k < 0 || k >= extra.GetSize())
                continue;
            extra[k] += offset;
            // Each point snaps on its own after the move, so the distances within a group may
            // change.
            if (ctrl)
                extra[k] = SnapToOutline(*pObject, extra[k]);
        }
        pObject->SetConnectionPoints(extra);
        break;
    }
    case HitMarqueePoints: {
        // With nothing selected there is no spread to take over, so the one under the middle of
        // the marquee is used.
        if (m_nSpread < 0 && m_pView != nullptr)
            m_nSpread = m_pView->GetSpreadAtPoint(CRect(m_ptDragStart, m_ptDragCurrent).CenterPoint());
        CPoint corners[2] = { m_ptDragStart, m_ptDragCurrent };
        GetLayoutToSpread(std::max(0, m_nSpread)).ApplyTo(corners[0]);
        GetLayoutToSpread(std::max(0, m_nSpread)).ApplyTo(corners[1]);
        CRect area(corners[0], corners[1]);
        // The drag may run in any direction and the transform may swap sides, while the
        // comparisons below need left <= right and top <= bottom.
        area.NormalizeRect();
        if ((flags & MK_SHIFT) == 0)
            m_selected.clear();
        // Starts behind the built-in points, which a marquee does not select. Points exactly on
        // the border count as inside.
        for (int i = m_nBuiltIn; i < m_points.GetSize(); ++i) {
            const CPoint& p = m_points[i];
            if (p.x < area.left || p.x > area.right || p.y < area.top || p.y > area.bottom)
                continue;
            // Toggles the point. Without Shift the selection was just cleared, so this only adds;
            // with Shift, points already selected drop out.
            const auto it = std::find(m_selected.begin(), m_selected.end(), i);
            if (it != m_selected.end())
                m_selected.erase(it);
            else
                m_selected.push_back(i);
        }
        break;
    }
    case HitAddPoint: {
        // With several points selected, a click only clears the selection and adds nothing.
        const bool several = m_selected.size() > 1;
        m_selected.clear();
        if (several || pObject == nullptr || m_pDoc == nullptr)
            break;
        CPoint point = m_ptDragCurrent;
        GetLayoutToSpread(m_nSpread).ApplyTo(point);
        if (ctrl)
            point = SnapToOutline(*pObject, point);
        const CString description = LoadToolText(IDS_CONPOINT_ADD);
        CDocEditScope scope(*m_pDoc, &description);
        Q2DArrayPoint extra;
        extra.Copy(pObject->GetConnectionPoints());
        extra.Add(point);
        pObject->SetConnectionPoints(extra);
        // m_points was filled before the add, so its size is the index the appended point gets: 4
        // built-in and 2 extra points give 6.
        m_selected = { static_cast<int>(m_points.GetSize()) };
        break;
    }
    default:
        break;
    }
    // The cases break rather than return so that the base class still ends the drag. It comes last
    // because they need the hit code and drag positions.
    CBaseMt::OnDragEnd(flags);
}

void CConnectorPointMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (key != VK_DELETE) {
        CBaseMt::OnKeyDown(pView, key, repeat, flags);
        return;
    }
    // Delete is not passed on to CBaseMt, even when no point gets removed.
    DeleteSelectedPoints();
}

// Removes the selected extra points that no connector uses, and renumbers both the connector ends
// and the remaining selection after each removal.
void CConnectorPointMt::DeleteSelectedPoints()
{
    CBaseDo* pObject = Edited();
    if (pObject == nullptr || m_pDoc == nullptr)
        return;
    Refill();
    // DrawFeedback draws in XOR, so this redraw and the one at the end have to enclose the change
    // of points and selection.
    RedrawFeedback(m_pView, true);
    // After deleting a single point the one before it is selected, provided it is an extra one.
    // With 5 built-in points, deleting 7 selects 6, while deleting 5 gives 4 and selects nothing.
    const int after = m_selected.size() == 1 ? m_selected.front() - 1 : -1;
    {
        const CString description = LoadToolText(IDS_CONPOINT_DELETE);
        CDocEditScope scope(*m_pDoc, &description);
        for (size_t n = 0; n < m_selected.size(); ++n) {
            const int f = m_selected[n];
            if (f < m_nBuiltIn)
                continue;
            CVCheckConnections used(pObject, f);
            pObject->VisitObservers(used);
            if (used.Found())
                continue;  // a point a connector uses stays
            // Copied anew in each pass, since the previous removal has already changed the
            // object's array.
            Q2DArrayPoint extra;
            extra.Copy(pObject->GetConnectionPoints());
            if (f - m_nBuiltIn >= extra.GetSize())
                continue;
            extra.RemoveAt(f - m_nBuiltIn);
            pObject->SetConnectionPoints(extra);
            CVDecrementConnections renumber(pObject, f);
            pObject->VisitObservers(renumber);
            // Indices above the removed one slip down by one. With 3 and 5 selected, removing 3
            // turns 5 into 4, which the next pass then removes.
            for (int& later : m_selected)
                if (later > f)
                    --later;
        }
    }
    m_selected.clear();
    if (after >= m_nBuiltIn)
        m_selected = { after };
    RedrawFeedback(m_pView, false);
}

void CConnectorPointMt::FillContextToolbarIds()
{
    for (UINT id : std::initializer_list<UINT> { 1199u, 183u, 0u, 1748u, 0u, 184u, 0u, 1747u, 0u, ID_TOOL_DIRECT_CONNECTOR,
                                                 ID_TOOL_RIGHT_ANGLE_CONNECTOR, ID_TOOL_AUTO_CONNECTOR,
                                                 ID_TOOL_CONNECTION_POINT })
        AddContextToolbarId(id);
}

// --- feedback ---------------------------------------------------------------------------

void CConnectorPointMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (hdc == nullptr || pSelection == nullptr)
        return;
    Refill();
    CDC& dc = *CDC::FromHandle(hdc);
    // In XOR mode, drawing the same marks a second time restores the picture.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    if (m_bDragging && m_nHitCode == HitMarqueePoints) {
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        CPen* pOld = dc.SelectObject(&dotted);
        dc.Rectangle(LayoutToWindowRect(CRect(m_ptDragStart, m_ptDragCurrent)));
        dc.SelectObject(pOld);
    }
    Q2DLtGeneral toWindow = GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += pView->m_ltLayoutToWindow;
    // The difference of two converted positions is a pure window offset. It only shifts the drawn
    // marks of selected points; the object stays unchanged until OnDragEnd.
    const CSize moved = m_bDragging && m_nHitCode == HitMovePoints
                            ? CSize(pView->LayoutToWindow(m_ptDragCurrent) - pView->LayoutToWindow(m_ptDragStart))
                            : CSize(0, 0);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&red);
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i) {
        const bool extra = i >= m_nBuiltIn;
        const bool selected = std::find(m_selected.begin(), m_selected.end(), static_cast<int>(i)) != m_selected.end();
        CPoint at = m_points[i];
        toWindow.ApplyTo(at);
        if (selected)
            at += moved;
        dc.SelectObject(extra ? &blue : &red);
        // LineTo leaves out its last pixel, so the strokes aim at 4 to cover -3 to +3 around the
        // point.
        dc.MoveTo(at.x - 3, at.y - 3);
        dc.LineTo(at.x + 4, at.y + 4);
        dc.MoveTo(at.x + 3, at.y - 3);
        dc.LineTo(at.x - 4, at.y + 4);
        if (extra && selected)
            dc.Rectangle(at.x - 4, at.y - 4, at.x + 4, at.y + 4);
    }
    // The old pen goes back before red and blue are destroyed at the end of the function, as GDI
    // objects must not be deleted while selected.
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldRop);
}

bool CConnectorPointMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    if (m_bDragging) {
        if (m_nHitCode == HitMovePoints && m_selected.size() > 1)
            own = 145;
        else if (m_nHitCode == HitMarqueePoints)
            own = 144;
        else
            return CBaseMt::GetCursor(cursor);
    } else if (m_nHitCode == HitExtraPoint || m_nHitCode == HitTarget) {
        return CBaseMt::GetCursor(cursor);
    } else {
        own = m_nHitCode == HitBuiltIn ? 434 : 463;
    }
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // The system cross stands in when the application or its cursor resource is not available.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CConnectorPointMt::GetStatusText(CString& text, CSelectionBox&)
{
    // These codes have fixed hints; for the others the text depends on whether an object is being
    // edited, a target is under the pointer, or neither.
    switch (m_nHitCode) {
    case HitExtraPoint:
        text = LoadToolText(IDS_CONPOINT_MOVE_HINT);
        return true;
    case HitBuiltIn:
        text = LoadToolText(IDS_CONPOINT_BUILT_IN);
        return true;
    case HitMovePoints:
        text = LoadToolText(IDS_CONPOINT_SNAP_HINT);
        return true;
    case HitMarqueePoints:
        text = LoadToolText(IDS_CONPOINT_MARQUEE);
        return true;
    default:
        break;
    }
    if (const CBaseDo* pObject = Edited()) {
        CPoint at = GetCursorLayout();
        // The position is shown in spread coordinates, like those stored for a new point; a
        // missing spread (-1) falls back to spread 0.
        GetLayoutToSpread(std::max(0, m_nSpread)).ApplyTo(at);
        CString where;
        FormatUnits(where, L"(%p)", &at);
        text.Format(LoadToolText(IDS_CONPOINT_ADD_TO), pObject->GetTypeName().GetString(), where.GetString());
    } else if (m_target) {
        text.Format(LoadToolText(IDS_CONPOINT_SELECT), m_target->GetTypeName().GetString());
    } else {
        text = LoadToolText(IDS_CONPOINT_PICK);
    }
    return true;
}

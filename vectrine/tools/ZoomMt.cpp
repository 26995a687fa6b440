/*
 * Turns a click or a dragged rectangle into a zoom of the view, inward by default and outward with
 * Shift. HitTest marks the position as a possible rectangle start, and OnDragEnd then either sends
 * a zoom command for a tiny drag or fits the rectangle through the view. The cursor and status
 * text follow the same hit code and Shift state, so the user sees the direction and percentage
 * beforehand.
 */
#include "tools/ZoomMt.h"

#include "Vectrine/ToolsRes.h"
#include "model/units/Measure.h"
#include "view/VectrineView.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CZoomMt, CBaseMt)

CZoomMt::CZoomMt() : m_nZoomIn(ID_VIEW_ZOOM_IN), m_nZoomOut(ID_VIEW_ZOOM_OUT), m_nDoubleClick(ID_VIEW_FIT_PAGE) {}

void CZoomMt::SetZoomCommands(UINT zoomIn, UINT zoomOut, UINT doubleClick)
{
    m_nZoomIn = zoomIn;
    m_nZoomOut = zoomOut;
    m_nDoubleClick = doubleClick;
}

void CZoomMt::HitTest(UINT, const CPoint&)
{
    // The position is ignored: a zoom rectangle may start anywhere, even over an object.
    m_nHitCode = HitStartsRect;
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

void CZoomMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // The base draws the rectangle of the hit-code-2 drag.
    CBaseMt::DrawFeedback(pView, pScreen, erasing);
}

double CZoomMt::GetClickZoom(bool zoomIn) const
{
    const double zoom = m_pView != nullptr ? m_pView->GetZoom() : 1.0;
    // Whole percent, multiplied and divided as integers.
    const long long percent = static_cast<long long>(zoom * 100.0 + 0.5);
    // Integer division drops the fraction: 100 gives 150 inward and 66 outward, while 33 gives 49.
    // This value feeds the status text; the click itself goes out as a command.
    return static_cast<double>(zoomIn ? percent * 3 / 2 : percent * 2 / 3) / 100.0;
}

double CZoomMt::GetZoomForRect(const CRect& layout, bool zoomIn) const
{
    if (m_pView == nullptr)
        return 1.0;
    const CRect area = m_pView->GetViewArea();
    const CRect window = LayoutToWindowRect(layout);
    // An empty rectangle or view area keeps the current zoom, which also avoids dividing by zero
    // below.
    if (window.Width() <= 0 || window.Height() <= 0 || area.IsRectEmpty())
        return m_pView->GetZoom();
    const double sx = static_cast<double>(area.Width()) / window.Width();
    const double sy = static_cast<double>(area.Height()) / window.Height();
    const double zoom = m_pView->GetZoom();
    // In: the rectangle grows to fill the window; out: the window shrinks
    // into the rectangle.
    const double factor = zoomIn ? std::min(sx, sy) : 1.0 / std::min(sx, sy);
    // The smaller ratio makes both sides fit. With an 800x600 area and a 400x200 rectangle the
    // ratios are 2 and 3, so zoom 1.0 becomes 2.0 inward or 0.5 outward, within the view's limits.
    return std::clamp(zoom * factor, m_pView->GetMinZoom(), m_pView->GetMaxZoom());
}

void CZoomMt::OnDragEnd(UINT flags)
{
    // Shift counts as it stands in the flags passed at the end of the drag.
    const bool zoomIn = (flags & MK_SHIFT) == 0;
    if (IsOverSmallDragRect()) {
        SendZoomCommand(zoomIn);
    } else if (m_pView != nullptr) {
        const CRect rect = GetDragRect();
        if (zoomIn) {
            m_pView->SetZoomToRect(rect);
        } else {
            const CPoint centre = rect.CenterPoint();
            m_pView->SetZoom(GetZoomForRect(rect, false));
            m_pView->ScrollLayoutTo(centre, m_pView->GetViewArea().CenterPoint());
        }
    }
    // Sent after a click and a rectangle alike, once the zoom has been requested.
    SendCommand(ID_TOOL_NEXT);
}

void CZoomMt::SendZoomCommand(bool zoomIn) { SendCommand(zoomIn ? m_nZoomIn : m_nZoomOut); }

void CZoomMt::OnDoubleClick(const CPoint&) { SendCommand(m_nDoubleClick); }

bool CZoomMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode != HitStartsRect && m_nHitCode != HitRectDrag)
        return CBaseMt::GetCursor(cursor);
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(IsShiftDown() ? 134 : 133) : nullptr;
    // Falls back to the system cross when there is no application object or the resource fails to
    // load.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CZoomMt::GetStatusText(CString& text, CSelectionBox& box)
{
    const bool zoomIn = !IsShiftDown();
    CString format;
    if (m_nHitCode == HitStartsRect) {
        const CPoint point = GetCursorLayout();
        const int percent = static_cast<int>(GetClickZoom(zoomIn) * 100.0 + 0.5);
        format.LoadString(zoomIn ? IDS_TOOL_ZOOM_IN_POINT : IDS_TOOL_ZOOM_OUT_POINT);
        FormatUnits(text, format, static_cast<const POINT*>(&point), percent);
        return true;
    }
    if (m_nHitCode == HitRectDrag && m_bDragging) {
        const CRect rect = GetDragRect();
        CRect spread = rect;
        GetLayoutToSpread(m_pView->GetSpreadAtPoint(rect.TopLeft())).ApplyToMaxRect(spread);
        const bool click = IsOverSmallDragRect() || spread.Width() < 13 || spread.Height() < 13;
        const double zoom = click ? GetClickZoom(zoomIn) : GetZoomForRect(rect, zoomIn);
        // Adding a half rounds to the nearest percent; 0.29 * 100.0 falls just below 29 and would
        // otherwise truncate to 28.
        const int percent = static_cast<int>(zoom * 100.0 + 0.5);
        format.LoadString(zoomIn ? IDS_TOOL_ZOOM_IN_RECT : IDS_TOOL_ZOOM_OUT_RECT);
        FormatUnits(text, format, static_cast<const RECT*>(&rect), percent);
        return true;
    }
    return CBaseMt::GetStatusText(text, box);
}

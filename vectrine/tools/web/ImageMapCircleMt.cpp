/*
 * Turns the rectangle dragged out with the base tool into an elliptical hotspot, changing the
 * shape, cursor and status text while the base keeps the drag, the snapping and the feedback.
 */
#include "tools/web/ImageMapCircleMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/selection/SelectionBox.h"
#include "model/units/Measure.h"
#include "tools/ToolText.h"

#include <Q2DCurve.h>

IMPLEMENT_DYNCREATE(CImageMapCircleMt, CImageMapRectMt)

void CImageMapCircleMt::CreateHotspot(int spread, const CRect& rect)
{
    Q2DCurve curve;
    const CPoint centre = rect.CenterPoint();
    // The radii are whole numbers: a rectangle of 101 by 60 gives 50 and 30.
    curve.AppendEllipse(rect.Width() / 2, rect.Height() / 2, 0, 36000, centre.x, centre.y);
    AddHotspot(spread, curve);
}

void CImageMapCircleMt::DrawShape(CDC& dc, const CRect& rect) { dc.Ellipse(rect); }

bool CImageMapCircleMt::GetCursor(HCURSOR& cursor) { return LoadCursorId(452, cursor); }

bool CImageMapCircleMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (!m_bDragging) {
        text = LoadToolText(IDS_WEB_CIRCLE_HINT);
        return true;
    }
    FormatUnits(text, LoadToolText(IDS_WEB_CIRCLE_DRAGGING), &box.m_box);
    return true;
}

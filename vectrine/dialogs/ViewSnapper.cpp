#include "dialogs/ViewSnapper.h"

#include "core/Preferences.h"
#include "view/SnapGrid.h"
#include "view/VectrineView.h"

#include <afxwin.h>

#include <cmath>
#include <cstdlib>

bool CViewSnapper::SnapPosition(CPoint& point, int, int)
{
    m_nLastSnap = SnappedNothing;
    const CPreferences* pPreferences = CPreferences::Instance();
    const bool gridOn = m_nSnapping != 0 || (pPreferences != nullptr && pPreferences->IsSnapToGrid());
    if (m_pView == nullptr || !gridOn)
        return false;
    const CSnapGrid& grid = m_pView->GetSnapGrid();
    const CPoint offset(grid.GetSlice(CSnapGrid::Horizontal).GetSnapOffset(point.x),
                        grid.GetSlice(CSnapGrid::Vertical).GetSnapOffset(point.y));
    point += offset;
    m_nLastSnap = SnappedGrid;
    return offset != CPoint(0, 0);
}

bool CViewSnapper::SnapPosition(CRect& rect, int spread, int flags)
{
    CPoint corner = rect.TopLeft();
    const bool moved = SnapPosition(corner, spread, flags);
    rect.OffsetRect(corner - rect.TopLeft());
    return moved;
}

void CViewSnapper::ConstrainToAxis(CPoint& point, UINT keyFlags)
{
    if ((keyFlags & MK_SHIFT) == 0) {
        m_nAxis = AxisNone;
        return;
    }
    const CSize move = point - m_anchor;
    if (std::abs(move.cx) >= std::abs(move.cy)) {
        point.y = m_anchor.y;
        m_nAxis = AxisHorizontal;
    } else {
        point.x = m_anchor.x;
        m_nAxis = AxisVertical;
    }
}

void CViewSnapper::ClearAxis()
{
    m_nAxis = AxisNone;
    m_nLastSnap = SnappedNothing;
}

void CViewSnapper::SetAnchorAndRatio(const CPoint& anchor, int width, int height)
{
    m_anchor = anchor;
    m_nRatioWidth = width;
    m_nRatioHeight = height;
}

void CViewSnapper::ConstrainAspect(CPoint& corner, UINT keyFlags) const
{
    if ((keyFlags & MK_SHIFT) != 0)
        return;
    double ratioW = m_nRatioWidth, ratioH = m_nRatioHeight;
    if ((keyFlags & MK_CONTROL) != 0)
        ratioW = ratioH = 1;
    if (ratioW <= 0 || ratioH <= 0)
        return;
    const double dx = corner.x - m_anchor.x, dy = corner.y - m_anchor.y;
    // The smaller of the two moves decides the size.
    const double scale = std::min(std::fabs(dx) / ratioW, std::fabs(dy) / ratioH);
    corner.x = m_anchor.x + static_cast<int>(std::lround(std::copysign(scale * ratioW, dx)));
    corner.y = m_anchor.y + static_cast<int>(std::lround(std::copysign(scale * ratioH, dy)));
}

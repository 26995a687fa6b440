/*
 * Adjusts points and rectangles while the user drags or places something in a view. Grid snapping
 * adds an offset per axis taken from the view's snap grid. The axis and aspect constraints both
 * measure from one shared anchor, so it has to be set before they are used. FitRect and the
 * neighbour clamps keep a rectangle in the visible page area or in the spread's own tile.
 */
#include "dialogs/ViewSnapper.h"

#include "core/Preferences.h"
#include "core/Tile.h"
#include "core/TileModel.h"
#include "view/SnapGrid.h"
#include "view/VectrineView.h"

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

bool CViewSnapper::SnapPosition(CPoint& point, int, int)
{
    // Reset first, so that an early return does not leave the result of an earlier snap.
    m_nLastSnap = SnappedNothing;
    const CPreferences* pPreferences = CPreferences::Instance();
    // Either the view's own switch or the user's preference is enough to turn the grid on.
    const bool gridOn = m_nSnapping != 0 || (pPreferences != nullptr && pPreferences->IsSnapToGrid());
    if (m_pView == nullptr || !gridOn)
        return false;
    const CSnapGrid& grid = m_pView->GetSnapGrid();
    const CPoint offset(grid.GetSlice(CSnapGrid::Horizontal).GetSnapOffset(point.x),
                        grid.GetSlice(CSnapGrid::Vertical).GetSnapOffset(point.y));
    point += offset;
    // A point already on the grid reports SnappedGrid here although the method returns false.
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
    // A tie counts as horizontal: a move of (5, -5) keeps x and puts y back to the anchor's.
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
    // Without a ratio the corner stays free; with Ctrl both values are 1 by now and pass.
    if (ratioW <= 0 || ratioH <= 0)
        return;
    const double dx = corner.x - m_anchor.x, dy = corner.y - m_anchor.y;
    // The smaller of the two moves decides the size.
    const double scale = std::min(std::fabs(dx) / ratioW, std::fabs(dy) / ratioH);
    // With the anchor at (0, 0), a 2:1 ratio and the corner at (100, -30), scale is min(50, 30) =
    // 30 and the corner becomes (60, -30). copysign keeps it on the side it was dragged to.
    corner.x = m_anchor.x + static_cast<int>(std::lround(std::copysign(scale * ratioW, dx)));
    corner.y = m_anchor.y + static_cast<int>(std::lround(std::copysign(scale * ratioH, dy)));
}

// --- placing and clamping rectangles between the view's tiles ---------------------------------

void CViewSnapper::FitRect(CRect& rect, int& spread, const CPoint& window, int width, int height, int flags) const
{
    constexpr int kDefaultSide = 72000;
    width = width > 0 ? width : kDefaultSide;
    height = height > 0 ? height : kDefaultSide;
    spread = m_pView != nullptr ? m_pView->GetSpreadAtWindowPoint(window) : 0;
    CPoint at = window;
    // The transform belongs to one spread, so the spread has to be found first.
    if (m_pView != nullptr)
        m_pView->GetDeviceToSpreadTransform(spread).ApplyTo(at);
    rect = CRect(at, CSize(width, height));
    if (m_pView == nullptr)
        return;
    CRect area = m_pView->GetVisibleSpreadRect(spread);
    area.NormalizeRect();
    if (area.IsRectEmpty())
        return;
    // A rectangle larger than the area keeps its top-left edge inside.
    auto fit = [](LONG& low, LONG& high, LONG areaLow, LONG areaHigh) {
        // In an area from 0 to 100, 90..130 shifts by -30 to 60..100. For 90..230 the first shift
        // of -130 would put the low edge at -40, so the second test replaces it with -90, giving
        // 0..140.
        LONG shift = 0;
        if (high > areaHigh)
            shift = areaHigh - high;
        if (low + shift < areaLow)
            shift = areaLow - low;
        low += shift;
        high += shift;
    };
    if ((flags & FitFreeX) == 0)
        fit(rect.left, rect.right, area.left, area.right);
    if ((flags & FitFreeY) == 0)
        fit(rect.top, rect.bottom, area.top, area.bottom);
}

CRect CViewSnapper::GetNeighbourLimits(int spread) const
{
    // Open sides keep these extremes, so clamping against them changes nothing.
    CRect limits(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const CTileModel* pTiles = m_pView != nullptr ? m_pView->GetTileModel() : nullptr;
    if (pTiles == nullptr || spread < 0)
        return limits;
    const CTile tile = pTiles->GetFirstTile(spread);
    CRect own = pTiles->GetTileSpreadRect(tile);
    own.NormalizeRect();
    // A view of one spread at a time has no neighbours to keep out of.
    const bool allSpreads = m_pView->GetTileKind() == CVectrineView::TileAllSpreads;
    if (tile.m_nColumn > 0)
        limits.left = own.left;
    if (tile.m_nColumn < pTiles->GetColumnCount() - 1)
        limits.right = own.right;
    if (allSpreads && tile.m_nRow > 0)
        limits.top = own.top;
    if (allSpreads && tile.m_nRow < pTiles->GetRowCount() - 1)
        limits.bottom = own.bottom;
    return limits;
}

void CViewSnapper::ClampToNeighbours(CRect& rect, int spread) const
{
    const CRect limits = GetNeighbourLimits(spread);
    // The edges are clamped one by one, so the rectangle can shrink, down to no width when it lies
    // wholly past a limit. std::clamp needs low <= high, which the normalized tile gives.
    rect.left = std::clamp(rect.left, limits.left, limits.right);
    rect.right = std::clamp(rect.right, limits.left, limits.right);
    rect.top = std::clamp(rect.top, limits.top, limits.bottom);
    rect.bottom = std::clamp(rect.bottom, limits.top, limits.bottom);
}

void CViewSnapper::ClampPointToNeighbours(CRect& rect, int spread) const
{
    const CRect limits = GetNeighbourLimits(spread);
    // The size is kept, so only the top-left corner is sure to be within the limits; the far edges
    // may still reach over a neighbour's tile.
    const CPoint corner(std::clamp(rect.left, limits.left, limits.right), std::clamp(rect.top, limits.top, limits.bottom));
    rect.OffsetRect(corner - rect.TopLeft());
}

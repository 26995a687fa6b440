/*
 * Pulls points and edges onto nearby targets, holds drags to an axis or a ratio, and keeps
 * rectangles within a spread's tile. Snapping to the grid and the guides runs through
 * SnapCoordinate, one axis at a time: it finds signed offsets in spread units, picks one, converts
 * it to screen pixels and moves the coordinate only within the threshold. The calls that wrap it
 * reset m_nLastSnap first, so the strongest result of both axes remains. A lone image slice leaves
 * the choice to the web layer instead. The constraints measure from m_anchor, which stays at (0,
 * 0) until it is set.
 */
#include "dialogs/controls/canvas/ViewSnapper.h"

#include "model/base/RectHelpers.h"
#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/web/WebLayer.h"
#include "model/objects/ImageSliceDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/tiles/Tile.h"
#include "model/tiles/TileModel.h"
#include "view/VectrineView.h"
#include "view/snap/SnapGrid.h"

#include <Q2DDblSize.h>
#include <Q2DLtGeneral.h>

#include <afxwin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// No target on an axis: farther than any coordinate can be.
constexpr long long kNoTarget = INT_MAX;

// The candidate replaces the best so far only when strictly nearer.
void MinAbs(long long& best, long long candidate)
{
    if (std::llabs(candidate) < std::llabs(best))
        best = candidate;
}

// The nearest guide of the list, when the list's area meets the rectangle.
void NearestGuide(const CGuides& guides, int coordinate, const CRect& area, long long& best)
{
    if (guides.GetSize() == 0 || !RectsOverlap(guides.GetBounds(), area))
        return;
    // The offsets are signed, target minus coordinate, so that adding one lands on the guide: a
    // guide at 500 and a coordinate of 480 give 20.
    for (INT_PTR i = 0; i < guides.GetSize(); ++i)
        MinAbs(best, static_cast<long long>(guides.GetAt(i)) - coordinate);
}

int ToInt(long long value)
{
    // Out-of-range values stop at the int limits instead of wrapping to the other sign.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

CViewSnapper::CViewSnapper(CVectrineDoc* pDoc, CVectrineView* pView) : m_pDoc(pDoc), m_pView(pView)
{
    SetSnapping(CPreferences::View().IsSnapping());
}

void CViewSnapper::SetSnapping(int snapping)
{
    // The grid and guide switches are copied here, so a later change of those preferences counts
    // only after the next call. Whether guides are shown is read afresh at each snap.
    m_nSnapping = snapping;
    m_bSnapToGrid = snapping != 0 && CPreferences::View().IsSnapGrid();
    m_bSnapToGuides = snapping != 0 && CPreferences::View().IsSnapGuides();
}

// --- snapping ---------------------------------------------------------------------------------

CImageSliceDo* CViewSnapper::GetSingleSlice() const
{
    if (m_pDoc == nullptr)
        return nullptr;
    const CBaseDoVector& objects = m_pDoc->GetSelection().GetObjects();
    return objects.size() == 1 ? dynamic_cast<CImageSliceDo*>(objects.front().Get()) : nullptr;
}

void CViewSnapper::NoteSnap(int kind)
{
    // Relies on the order of the Snapped values: a guide in x (2) is not overwritten by a grid
    // line in y (1). It never lowers the value, so each new operation has to reset it first.
    m_nLastSnap = std::max(m_nLastSnap, kind);
}

double CViewSnapper::ToPixels(bool yAxis, long long distance, int spread) const
{
    // The length lies along one axis only, and hypot measures it after the transform, so a view
    // that turns the axes still gives the full screen length. The sign comes from the document
    // distance, not from the direction on screen. Callers must have checked m_pView.
    Q2DDblSize length(yAxis ? 0.0 : double(distance), yAxis ? double(distance) : 0.0);
    m_pView->GetSpreadToDeviceTransform(spread).ApplyTo(length);
    return std::copysign(std::hypot(length.cx, length.cy), double(distance));
}

long long CViewSnapper::GetGuideDistance(bool yAxis, int coordinate, const CRect& area, int spread) const
{
    long long best = kNoTarget;
    CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(spread) : nullptr;
    if (pSpread == nullptr)
        return best;
    // A horizontal guide is a line of constant y, so the y axis looks at the horizontal guides and
    // the x axis at the vertical ones.
    NearestGuide(yAxis ? pSpread->GetHorizontalGuides() : pSpread->GetVerticalGuides(), coordinate, area, best);
    for (int i = 0; i < pSpread->GetPageCount(); ++i) {
        const CPage* pPage = pSpread->GetPage(i);
        if (pPage == nullptr)
            continue;
        // A page's guides are tested against their own bounds, before the page's rectangle is; the
        // overlap test below decides only about the margins.
        NearestGuide(yAxis ? pPage->GetHorizontalGuides() : pPage->GetVerticalGuides(), coordinate, area, best);
        if (!RectsOverlap(pPage->GetRect(), area))
            continue;
        // The margin lines, which are the page's edges where a margin is 0.
        const CRect margins = pPage->GetMarginRect();
        MinAbs(best, static_cast<long long>(yAxis ? margins.top : margins.left) - coordinate);
        MinAbs(best, static_cast<long long>(yAxis ? margins.bottom : margins.right) - coordinate);
    }
    return best;
}

int CViewSnapper::SnapCoordinate(bool yAxis, int& coordinate, const CRect& area, int spread, bool noGuides)
{
    // A single image slice snaps to the other slices of its spread, whatever
    // the switches say.
    if (CImageSliceDo* pSlice = GetSingleSlice()) {
        CSpread* pSpread = m_pDoc->GetSpread(spread);
        CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr;
        // The web layer changes the coordinate in place, so the old value is kept to work out the
        // distance moved. A negative answer counts as no snap.
        const int before = coordinate;
        if (pWeb == nullptr || pWeb->SnapCoordinate(coordinate, !yAxis, pSlice) < 0)
            return INT_MAX;
        NoteSnap(SnappedOther);
        return m_pView != nullptr ? ToInt(std::llround(ToPixels(yAxis, coordinate - static_cast<long long>(before), spread))) : 0;
    }
    // Nothing snaps on a spread the document does not have.
    if (m_nSnapping == 0 || m_pView == nullptr || m_pDoc == nullptr || m_pDoc->GetSpread(spread) == nullptr)
        return INT_MAX;

    long long grid = kNoTarget;
    if (m_bSnapToGrid) {
        const CSnapGridSlice& slice = m_pView->GetSnapGrid().GetSlice(yAxis ? CSnapGrid::Vertical : CSnapGrid::Horizontal);
        // An unusable grid leaves kNoTarget in place, so a guide can still be chosen.
        if (slice.IsUsable())
            grid = slice.GetSnapOffset(coordinate);
    }
    long long guide = kNoTarget;
    // Margins are gathered together with the guides, so hiding the guides or passing noGuides
    // drops the margin lines too.
    if (!noGuides && m_bSnapToGuides && CPreferences::View().IsShowGuides()) {
        // A rectangle dragged up or to the left can have its sides swapped; the overlap tests get
        // an ordered copy and the caller's rectangle stays as it is.
        CRect tested = area;
        tested.NormalizeRect();
        guide = GetGuideDistance(yAxis, coordinate, tested, spread);
    }
    // A grid line is taken only when more than twice as close as the guide.
    const bool gridWins = std::llabs(grid) < std::llabs(guide) / 2;
    // With the guide 20 units away, a grid line at 9 wins (9 < 10) and one at 10 loses. A guide at
    // distance 0 cannot be beaten. If neither exists the comparison fails and the guide's
    // kNoTarget is what gets chosen.
    const long long chosen = gridWins ? grid : guide;
    if (chosen == kNoTarget)
        return INT_MAX;
    const long long pixels = std::llround(ToPixels(yAxis, chosen, spread));
    const long long moved = coordinate + chosen;
    // The limit is in screen pixels, so zooming in shortens the reach in document units. A
    // distance of exactly 5 still snaps. Beyond it the distance is returned but the coordinate and
    // m_nLastSnap stay untouched.
    if (std::llabs(pixels) > kThresholdPixels || moved < INT_MIN || moved > INT_MAX)
        return ToInt(pixels);
    coordinate = static_cast<int>(moved);
    NoteSnap(gridWins ? SnappedGrid : SnappedOther);
    return static_cast<int>(pixels);
}

bool CViewSnapper::SnapPosition(CPoint& point, int spread, int noGuides)
{
    CRect rect(point, point);
    const bool moved = SnapPosition(rect, spread, noGuides);
    point = rect.TopLeft();
    return moved;
}

bool CViewSnapper::SnapPosition(CRect& rect, int spread, int noGuides)
{
    m_nLastSnap = SnappedNothing;
    const CPoint before = rect.TopLeft();
    // Both axes are tested against the corner as it came in, so a snap in x cannot change which
    // guides and pages count for y.
    const CRect corner(before, before);
    int x = rect.left, y = rect.top;
    SnapCoordinate(false, x, corner, spread, noGuides != 0);
    SnapCoordinate(true, y, corner, spread, noGuides != 0);
    rect.left = x;
    rect.top = y;
    return rect.TopLeft() != before;
}

void CViewSnapper::SnapRectEdge(CRect& rect, int spread, int edge)
{
    m_nLastSnap = SnappedNothing;
    // A copy, because the edge passed by reference belongs to the same rectangle.
    const CRect area = rect;
    switch (edge) {
    case EdgeTop: SnapCoordinate(true, rect.top, area, spread, false); break;
    case EdgeLeft: SnapCoordinate(false, rect.left, area, spread, false); break;
    case EdgeRight: SnapCoordinate(false, rect.right, area, spread, false); break;
    case EdgeBottom: SnapCoordinate(true, rect.bottom, area, spread, false); break;
    default: break;
    }
}

void CViewSnapper::SnapEdgeKeepSize(CRect& rect, int spread, int edge)
{
    const CRect before = rect;
    SnapRectEdge(rect, spread, edge);
    // One edge at most has moved, so the sum of both differences is its shift. With left 100 and
    // right 300, a left edge snapped to 96 gives dx = -4 and the right edge follows to 296.
    const long long dx = static_cast<long long>(rect.left) - before.left + rect.right - before.right;
    const long long dy = static_cast<long long>(rect.top) - before.top + rect.bottom - before.bottom;
    // Only the snapped edge moved; the opposite one follows it.
    switch (edge) {
    case EdgeTop: rect.bottom = ToInt(before.bottom + dy); break;
    case EdgeLeft: rect.right = ToInt(before.right + dx); break;
    case EdgeRight: rect.left = ToInt(before.left + dx); break;
    case EdgeBottom: rect.top = ToInt(before.top + dy); break;
    default: break;
    }
}

// --- constraints --------------------------------------------------------------------------------

void CViewSnapper::ConstrainToAxis(CPoint& point, UINT keyFlags)
{
    if ((keyFlags & MK_SHIFT) == 0) {
        m_nAxis = AxisNone;
        return;
    }
    // Widened before subtracting, so that points far apart cannot overflow. From an anchor at (0,
    // 0) the point (30, 80) has the smaller move in x and becomes (0, 80), recorded as AxisKeptX.
    const long long dx = std::llabs(static_cast<long long>(point.x) - m_anchor.x);
    const long long dy = std::llabs(static_cast<long long>(point.y) - m_anchor.y);
    if (dx < dy) {
        point.x = m_anchor.x;
        m_nAxis = AxisKeptX;
    } else {
        point.y = m_anchor.y;
        m_nAxis = AxisKeptY;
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
    // A ratio's sign says nothing about its shape.
    long long ratioW = std::llabs(static_cast<long long>(m_nRatioWidth));
    long long ratioH = std::llabs(static_cast<long long>(m_nRatioHeight));
    if ((keyFlags & MK_CONTROL) != 0)
        ratioW = ratioH = 1;
    // No ratio leaves the corner free. Ctrl has already put 1:1 in place by now, so it works
    // without a ratio as well.
    if (ratioW == 0 || ratioH == 0)
        return;
    const long long dx = static_cast<long long>(corner.x) - m_anchor.x;
    const long long dy = static_cast<long long>(corner.y) - m_anchor.y;
    const long long signX = dx >= 0 ? 1 : -1, signY = dy >= 0 ? 1 : -1;
    // Rounded to the nearest unit, as the integer multiply-divide does.
    auto mulDiv = [](long long a, long long b, long long c) {
        return static_cast<long long>(std::llround(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c)));
    };
    // The side that is too long for the other gets shortened. For 2:1 from (0, 0), the corner
    // (300, 100) allows a width of 200 and becomes (200, 100), while (100, 100) allows a height of
    // 50 and becomes (100, 50). The signs keep the corner on its side of the anchor.
    const long long widthFromHeight = mulDiv(std::llabs(dy), ratioW, ratioH);
    const long long heightFromWidth = mulDiv(std::llabs(dx), ratioH, ratioW);
    if (widthFromHeight < std::llabs(dx))
        corner.x = ToInt(m_anchor.x + signX * widthFromHeight);
    else
        corner.y = ToInt(m_anchor.y + signY * heightFromWidth);
}

// --- placing and clamping rectangles between the view's tiles ---------------------------------

void CViewSnapper::FitRect(CRect& rect, int& spread, const CPoint& window, int width, int height, int flags)
{
    constexpr int kDefaultSide = 72000;
    // One side below 1 replaces both: 0 x 500 becomes 72000 x 72000.
    if (width < 1 || height < 1)
        width = height = kDefaultSide;
    spread = m_pView != nullptr ? m_pView->GetSpreadAtWindowPoint(window) : 0;
    CPoint mouse = window;
    if (m_pView != nullptr)
        m_pView->GetDeviceToSpreadTransform(spread).ApplyTo(mouse);
    rect = CRect(mouse, CSize(width, height));
    if (m_pView == nullptr)
        return;
    CRect area = m_pView->GetVisibleSpreadRect(spread);
    area.NormalizeRect();
    if (!area.IsRectEmpty()) {
        // A rectangle larger than the area keeps its top-left edge inside.
        auto fit = [](LONG& low, LONG& high, LONG areaLow, LONG areaHigh) {
            // In an area from 0 to 100, the span 80 to 130 shifts by -30 to 50 to 100. The span 80
            // to 280 would shift by -180 to start at -100, so the second test changes the shift to
            // -80 and it ends as 0 to 200.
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

    m_nLastSnap = SnappedNothing;
    // For a slice this happens even with snapping off, and FitFreeX and FitFreeY do not matter
    // here.
    if (CImageSliceDo* pSlice = GetSingleSlice()) {
        CSpread* pSpread = m_pDoc->GetSpread(spread);
        if (CWebLayer* pWeb = pSpread != nullptr ? pSpread->GetWebLayer() : nullptr)
            if (pWeb->SnapRect(rect, pSlice))
                NoteSnap(SnappedOther);
        return;
    }
    if (m_nSnapping == 0)
        return;
    // The edge nearer the pointer snaps; the size stays.
    int kind = SnappedNothing;
    if ((flags & FitFreeX) == 0) {
        // The rectangle began with its corner at the pointer, so the right edge is nearer only if
        // fitting pushed it left by more than half its width, such as 120 of 200.
        const bool right = static_cast<long long>(mouse.x) - rect.left > width / 2;
        SnapEdgeKeepSize(rect, spread, right ? EdgeRight : EdgeLeft);
        // The y snap resets m_nLastSnap, so the x result is kept aside and merged in at the end.
        kind = m_nLastSnap;
    }
    if ((flags & FitFreeY) == 0) {
        const bool bottom = static_cast<long long>(mouse.y) - rect.top > height / 2;
        SnapEdgeKeepSize(rect, spread, bottom ? EdgeBottom : EdgeTop);
    }
    NoteSnap(kind);
}

CRect CViewSnapper::GetTileBounds(int spread) const
{
    CRect limits(kOpenLow, kOpenLow, kOpenHigh, kOpenHigh);
    const CTileModel* pTiles = m_pView != nullptr ? m_pView->GetTileModel() : nullptr;
    if (pTiles == nullptr || spread < 0)
        return limits;
    const CTile tile = pTiles->GetFirstTile(spread);
    CRect own = pTiles->GetTileSpreadRect(tile);
    // Ordered sides matter because the callers pass these limits to std::clamp, which needs the
    // low one not above the high one.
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
    const CRect limits = GetTileBounds(spread);
    // Each edge is clamped by itself, so a rectangle that crosses a limit shrinks, and one wholly
    // beyond it collapses to no width or height.
    rect.left = std::clamp(rect.left, limits.left, limits.right);
    rect.right = std::clamp(rect.right, limits.left, limits.right);
    rect.top = std::clamp(rect.top, limits.top, limits.bottom);
    rect.bottom = std::clamp(rect.bottom, limits.top, limits.bottom);
}

void CViewSnapper::ClampPointToNeighbours(CRect& rect, int spread) const
{
    // A negative spread is treated as spread 0 here, whereas GetTileBounds alone would leave all
    // sides open.
    const CRect limits = GetTileBounds(std::max(spread, 0));
    const CPoint corner(std::clamp(rect.left, limits.left, limits.right), std::clamp(rect.top, limits.top, limits.bottom));
    rect.OffsetRect(corner - rect.TopLeft());
}

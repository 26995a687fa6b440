// CViewSnapper: one per drawing view. Snaps positions and edges on the
// view's spreads to the snap grid, the guides and the page margins while the
// snapping preferences allow (a single selected image slice snaps to the
// other slices instead), constrains drags to an axis, an aspect ratio or
// angle steps about an anchor, and places rectangles between the view's tiles.
#pragma once

#include <atltypes.h>

class CVectrineDoc;
class CVectrineView;
class CImageSliceDo;

class CViewSnapper
{
public:
    // What the last snap reached.
    enum { SnappedNothing = 0, SnappedGrid = 1, SnappedOther = 2 };
    // The coordinate the last constrained move kept: x (the move is
    // vertical) or y (the move is horizontal).
    enum { AxisNone = 0, AxisKeptX = 1, AxisKeptY = 2 };
    // Edges of SnapRectEdge and SnapEdgeKeepSize.
    enum { EdgeTop = 0, EdgeLeft = 1, EdgeRight = 2, EdgeBottom = 3 };
    // Targets nearer than this many screen pixels are snapped to.
    static constexpr int kThresholdPixels = 5;
    // The tile bounds of a side without a neighbouring tile.
    static constexpr int kOpenLow = -536870912, kOpenHigh = 536870911;

    // Reads the snapping switches from the preferences.
    CViewSnapper(CVectrineDoc* pDoc, CVectrineView* pView);

    // The view's snapping switch ("Snapping"); grid and guide snapping are
    // read again from the preferences, each on only with snapping.
    void SetSnapping(int snapping);
    int GetSnapping() const { return m_nSnapping; }
    bool IsSnapToGrid() const { return m_bSnapToGrid; }
    bool IsSnapToGuides() const { return m_bSnapToGuides; }

    // Snaps one coordinate of the spread (the y axis or the x axis) to the
    // nearest target within the threshold; guide lists and pages count only
    // where their area overlaps the rectangle. Answers the distance of the
    // chosen target in screen pixels (a large value when there is none).
    int SnapCoordinate(bool yAxis, int& coordinate, const CRect& area, int spread, bool noGuides);
    // Snaps the point (or a rectangle's top-left corner, moving the whole
    // rectangle), x then y; guides are left out when noGuides is set. True
    // when it moved.
    bool SnapPosition(CPoint& point, int spread, int noGuides);
    bool SnapPosition(CRect& rect, int spread, int noGuides);
    // Snaps one edge of the rectangle, changing its size; the rectangle is
    // the area that meets the guides.
    void SnapRectEdge(CRect& rect, int spread, int edge);
    // The same, moving the opposite edge along so the size stays.
    void SnapEdgeKeepSize(CRect& rect, int spread, int edge);
    // What the last snapping call reached (the strongest of its axes).
    int GetLastSnap() const { return m_nLastSnap; }

    void SetAnchor(const CPoint& anchor) { m_anchor = anchor; }
    const CPoint& GetAnchor() const { return m_anchor; }
    // With Shift (MK_SHIFT) keeps only the larger move from the anchor (x on
    // a tie) and records the coordinate kept; without it forgets the axis.
    void ConstrainToAxis(CPoint& point, UINT keyFlags);
    int GetAxis() const { return m_nAxis; }
    // Forgets the recorded axis and the last snap.
    void ClearAxis();
    // Anchor and width:height ratio (0 for none) for aspect constraints.
    void SetAnchorAndRatio(const CPoint& anchor, int width, int height);
    // Unless Shift is held, moves the free corner onto the ratio's line
    // through the anchor (1:1 with Ctrl), so the box fits inside the dragged one.
    void ConstrainAspect(CPoint& corner, UINT keyFlags) const;

    // Angle snapping about a centre, measured from the direction to the
    // reference point, in steps (hundredths of a degree) from an offset.
    void SetAngleSnap(const CPoint& centre, const CPoint& reference, int offset, int step);
    // The point's angle about the centre (hundredths of a degree,
    // anticlockwise on the page, 0 to 35999); with Shift (MK_SHIFT) the point
    // first moves onto the nearest step at the same distance.
    unsigned short SnapAngle(CPoint& point, UINT keyFlags) const;

    // Places a width x height rectangle (72000 a side that is not positive)
    // with its top-left at the window point, moved inside the visible page
    // area of the spread under the point on each axis that flags do not free
    // (1 frees x, 2 frees y), then snaps the edges nearer the pointer keeping
    // its size. The rectangle is in that spread's units.
    enum { FitFreeX = 1, FitFreeY = 2 };
    void FitRect(CRect& rect, int& spread, const CPoint& window, int width, int height, int flags);
    // The spread's tile in spread units, with the sides that have no
    // neighbouring tile opened to kOpenLow / kOpenHigh.
    CRect GetTileBounds(int spread) const;
    // Keeps the rectangle's edges out of the tiles of the spread's
    // neighbours in the view's tile layout (sides without a neighbour are free).
    void ClampToNeighbours(CRect& rect, int spread) const;
    // The same for the rectangle's top-left corner, moving the rectangle.
    void ClampPointToNeighbours(CRect& rect, int spread) const;

private:
    // The selection's only object when it is an image slice.
    CImageSliceDo* GetSingleSlice() const;
    // Nearest guide or margin distance of the axis; a large value when none.
    long long GetGuideDistance(bool yAxis, int coordinate, const CRect& area, int spread) const;
    // A document distance along the axis in screen pixels.
    double ToPixels(bool yAxis, long long distance, int spread) const;
    void NoteSnap(int kind);

    CVectrineDoc* m_pDoc;
    CVectrineView* m_pView;
    int m_nSnapping { 0 };
    bool m_bSnapToGrid { false };
    bool m_bSnapToGuides { false };
    int m_nLastSnap { SnappedNothing };
    CPoint m_anchor { 0, 0 };
    int m_nAxis { AxisNone };
    int m_nRatioWidth { -1 };
    int m_nRatioHeight { -1 };
    CPoint m_angleCentre { 0, 0 };
    CPoint m_angleReference { 1000, 0 };
    int m_nAngleOffset { 0 };
    int m_nAngleStep { 1500 };
};

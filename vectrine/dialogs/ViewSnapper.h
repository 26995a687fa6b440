// CViewSnapper: one per drawing view. Snaps positions of the view's spreads
// to the view's snap grid while the snapping mode allows, and constrains
// drags to an axis or an aspect ratio about an anchor.
#pragma once

#include <atltypes.h>

class CVectrineDoc;
class CVectrineView;

class CViewSnapper
{
public:
    // What the last snap reached.
    enum { SnappedNothing = 0, SnappedGrid = 1, SnappedOther = 2 };
    // Axes a move keeps.
    enum { AxisNone = 0, AxisHorizontal = 1, AxisVertical = 2 };

    CViewSnapper(CVectrineDoc* pDoc, CVectrineView* pView) : m_pDoc(pDoc), m_pView(pView) {}

    // The view's snapping switch (0 off).
    void SetSnapping(int snapping) { m_nSnapping = snapping; }
    int GetSnapping() const { return m_nSnapping; }

    // Snaps the point (or a rectangle's top-left corner, moving the whole
    // rectangle) to the grid, x then y; true when it moved.
    bool SnapPosition(CPoint& point, int spread, int flags);
    bool SnapPosition(CRect& rect, int spread, int flags);
    int GetLastSnap() const { return m_nLastSnap; }

    void SetAnchor(const CPoint& anchor) { m_anchor = anchor; }
    // With Shift (MK_SHIFT) keeps only the larger move from the anchor.
    void ConstrainToAxis(CPoint& point, UINT keyFlags);
    int GetAxis() const { return m_nAxis; }
    void ClearAxis();
    // Anchor and width:height ratio (0 for none) for aspect constraints.
    void SetAnchorAndRatio(const CPoint& anchor, int width, int height);
    // Unless Shift is held, moves the free corner onto the ratio's line
    // through the anchor (1:1 with Ctrl), keeping the smaller move.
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
    // (1 frees x, 2 frees y). The rectangle is in that spread's units.
    enum { FitFreeX = 1, FitFreeY = 2 };
    void FitRect(CRect& rect, int& spread, const CPoint& window, int width, int height, int flags) const;
    // Keeps the rectangle's edges out of the tiles of the spread's
    // neighbours in the view's tile layout (sides without a neighbour are free).
    void ClampToNeighbours(CRect& rect, int spread) const;
    // The same for the rectangle's top-left corner, moving the rectangle.
    void ClampPointToNeighbours(CRect& rect, int spread) const;

private:
    // The spread's tile in spread units, with the open sides at the int range's ends.
    CRect GetNeighbourLimits(int spread) const;

    CVectrineDoc* m_pDoc;
    CVectrineView* m_pView;
    int m_nSnapping { 0 };
    int m_nLastSnap { SnappedNothing };
    CPoint m_anchor { 0, 0 };
    int m_nAxis { AxisNone };
    int m_nRatioWidth { 0 };
    int m_nRatioHeight { 0 };
    CPoint m_angleCentre { 0, 0 };
    CPoint m_angleReference { 1000, 0 };
    int m_nAngleOffset { 0 };
    int m_nAngleStep { 1500 };
};

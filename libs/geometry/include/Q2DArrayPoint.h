// Q2DArrayPoint: a CArray of CPoint in document units (y growing downward
// on the page), as polygons, polylines and point lists are kept.
#pragma once
#include <afxtempl.h>
#include <atltypes.h>
#include "Q2DForward.h"

class Q2DArrayPoint : public CArray<CPoint> {
public:
    Q2DArrayPoint() = default;
    // The rectangle's four corners (AppendRect).
    explicit Q2DArrayPoint(const RECT &rect) { AppendRect(rect); }
    Q2DArrayPoint(const Q2DArrayPoint &o) : CArray<CPoint>() { Copy(o); }
    Q2DArrayPoint &operator=(const Q2DArrayPoint &o) { Copy(o); return *this; }

    void Add(int x, int y) { CArray<CPoint>::Add(CPoint(x, y)); }
    using CArray<CPoint>::Add;
    // Appends count points.
    void Append(const POINT *pts, INT_PTR count);
    using CArray<CPoint>::Append;

    // The corners (left, top), (right, top), (right, bottom), (left, bottom).
    void AppendRect(const RECT &rect);
    // Evenly spaced points on the ellipse of radii (rx, ry) around (cx, cy).
    // Angles are hundredths of a degree measured clockwise on the page from
    // 12 o'clock (0 up, 9000 right). A whole turn or more (|sweep| >= 36000)
    // gives count points a whole turn / count apart, the first at start, the
    // end not repeated; a shorter sweep gives count points with both ends
    // included. count -1 lets the library choose: about one point every two
    // degrees (180 for a whole turn), fewer for tiny ellipses. count 0 appends
    // nothing. A negative radius mirrors through the centre.
    void AppendEllipse(int rx, int ry, int start, int sweep, int count, int cx, int cy);
    // Appends the first point when the last differs from it.
    void AddClose();

    // (min x, min y, max x, max y) of the points, edges inclusive: a single
    // point gives an empty rectangle at it. (0, 0, 0, 0) when there are none.
    CRect GetBBox() const;

    // Own schema first, then the count and the points as 32-bit pairs.
    void Serialize(CArchive &ar) override;
};

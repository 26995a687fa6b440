// Integer points (x then y, 32 bits each), stored as a count and the raw
// points, with the polygon output of the older style outlines.
#pragma once

#include "model/base/KArrayB.h"

#include <atltypes.h>

class CArrayLong;
class CArrayPolyPoint;
class CDC;

class CArrayPoint : public CKArrayB<CPoint>
{
    DECLARE_SERIAL(CArrayPoint)
public:
    explicit CArrayPoint(int initialCount = 0) : CKArrayB<CPoint>(initialCount) { SetTypeTag(0); }
    CArrayPoint(const CArrayPoint& other) : CKArrayB<CPoint>(0)
    {
        Copy(other);
        SetTypeTag(0);
    }
    CArrayPoint& operator=(const CArrayPoint& other)
    {
        Copy(other);
        return *this;
    }

    void Add(const POINT& point) { CKArrayB<CPoint>::Add(CPoint(point)); }
    // The smallest rectangle holding every point's unit cell; empty for no points.
    CRect GetBoundingRect() const;
    // Appends the point at index when it differs from the last point.
    void CloseFrom(int index);
};

// Whether two consecutive points of the n are equal.
bool HasRepeatedPoint(const POINT* points, int n);
bool HasRepeatedPoint(const CArrayPolyPoint& polygons);

// One closed polygon. 16,384 points or more are thinned first; a failed draw
// raises CKAssertException when the points repeat, else the resource exception.
void DrawPolygon(CDC* dc, const CArrayPoint& points);
// Several polygons (one: Polygon); 4,096 polygons or more of 16,384 points or
// more raise CKAssertException before anything is drawn.
void DrawPolyPolygon(CDC* dc, const CArrayPoint& points, const CArrayLong& counts);

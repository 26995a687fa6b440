// Q2DPolyPolygon: a set of polygons (rings) kept as one point array with a
// point count per ring, the form polygon drawing and clipping take.
#pragma once
#include "Q2DArrayPoint.h"

class Q2DPolyPolygon : public CObject {
public:
    Q2DPolyPolygon() = default;
    // One ring of the given points.
    explicit Q2DPolyPolygon(const Q2DArrayPoint &pts) { Add(pts); }
    Q2DPolyPolygon(const Q2DPolyPolygon &o) : CObject() { Copy(o); }
    Q2DPolyPolygon &operator=(const Q2DPolyPolygon &o) { Copy(o); return *this; }
    void Copy(const Q2DPolyPolygon &o);

    // Appends a ring (nothing for an empty one).
    void Add(const Q2DArrayPoint &pts);
    void AddPolygon(const POINT *pts, INT_PTR count);
    void RemoveAll();

    INT_PTR GetPolygonCount() const { return m_counts.GetSize(); }
    int GetPolygonSize(INT_PTR i) const { return m_counts[i]; }
    // The index in GetPoints of ring i's first point.
    INT_PTR GetPolygonStart(INT_PTR i) const;
    // Copies ring i into pts.
    void GetPolygon(INT_PTR i, Q2DArrayPoint &pts) const;
    BOOL IsEmpty() const { return m_counts.IsEmpty(); }

    // All rings' points, one after the other, and the point count of each.
    Q2DArrayPoint &GetPoints() { return m_points; }
    const Q2DArrayPoint &GetPoints() const { return m_points; }
    const CArray<int> &GetCounts() const { return m_counts; }

    CRect GetBBox() const { return m_points.GetBBox(); }

private:
    friend class Q2DCurve;
    // Flattening writes a ring's points straight into GetPoints() and then
    // records how many it wrote (nothing for none).
    void EndRing(INT_PTR pointsWritten);

    Q2DArrayPoint m_points;
    CArray<int> m_counts;
};

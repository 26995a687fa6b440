// Q2DOutline: an owning list of poly-polygons, each with a closed flag
// (closed rings bound areas; open ones are polylines).
#pragma once
#include "Q2DPolyPolygon.h"

class Q2DOutline : public CObject {
public:
    Q2DOutline() = default;
    ~Q2DOutline() override { DeleteAll(); }
    Q2DOutline(const Q2DOutline &) = delete;
    Q2DOutline &operator=(const Q2DOutline &) = delete;

    // Takes ownership (a null pointer is ignored).
    void Add(Q2DPolyPolygon *pPoly, BOOL bClosed);
    // A closed ring round the rectangle: its corners and the return to the first.
    void AddRect(const RECT &rect);
    // Copies of every member of another outline.
    void Append(const Q2DOutline &src);

    INT_PTR GetSize() const { return m_polys.GetSize(); }
    Q2DPolyPolygon *GetAt(INT_PTR i) const { return m_polys[i]; }
    BOOL IsClosed(INT_PTR i) const { return m_closed[i]; }
    void SetClosed(INT_PTR i, BOOL bClosed) { m_closed[i] = bClosed ? TRUE : FALSE; }
    BOOL IsEmpty() const { return m_polys.IsEmpty(); }

    // Bounds of every point of every member (as Q2DArrayPoint::GetBBox).
    CRect GetBBox() const;
    // Deletes every member.
    void DeleteAll();

private:
    CArray<Q2DPolyPolygon *> m_polys;
    CArray<BOOL> m_closed;
};

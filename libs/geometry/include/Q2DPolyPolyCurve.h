// Q2DPolyPolyCurve: an owning array of poly-curves, as outlines of several
// objects are collected.
#pragma once
#include "Q2DPolyCurve.h"

class Q2DPolyPolyCurve : public CObject {
public:
    Q2DPolyPolyCurve() = default;
    ~Q2DPolyPolyCurve() override { DeleteAll(); }
    Q2DPolyPolyCurve(const Q2DPolyPolyCurve &o) : CObject() { Copy(o); }
    Q2DPolyPolyCurve &operator=(const Q2DPolyPolyCurve &o);
    void Copy(const Q2DPolyPolyCurve &o);

    // Takes ownership (a null pointer is ignored).
    void Add(Q2DPolyCurve *pCurves);
    // A new poly-curve holding the closed rectangle.
    void AddRect(const RECT &rect);
    // A copy of the poly-curve as a new member.
    void AddCurves(const Q2DPolyCurve &curves);
    // A new member of polyline curves, one per ring, closed when asked.
    void AddCurves(const Q2DPolyPolygon &polys, BOOL bClose);
    // Moves every member of src to the end of this one; src is left empty.
    void AppendPilfer(Q2DPolyPolyCurve &src);
    void DeleteAll();

    INT_PTR GetSize() const { return m_members.GetSize(); }
    Q2DPolyCurve *GetAt(INT_PTR i) const { return m_members[i]; }
    BOOL IsEmpty() const { return m_members.IsEmpty(); }

    void Transform(const Q2DLtBase &t);
    // Union of every member's bounds, as Q2DPolyCurve::GetBBox.
    CRect GetBBox(const Q2DLtBase *pTransform = nullptr, int nFlags = -1) const;
    // Appends each member's flattening to the outline: its closed curves as
    // one closed poly-polygon and its open curves as one open poly-polygon
    // (a member with only one kind gives one poly-polygon).
    void ExpandAdaptive(Q2DOutline &outline, double tolerance) const;

private:
    CArray<Q2DPolyCurve *> m_members;
};

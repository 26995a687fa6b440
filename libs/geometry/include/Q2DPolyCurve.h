// Q2DPolyCurve: an owning array of curves (the sub-paths of one path).
#pragma once
#include "Q2DCurve.h"

class Q2DDblSize;

class Q2DPolyCurve : public CObject {
    DECLARE_SERIAL(Q2DPolyCurve)
public:
    Q2DPolyCurve() = default;
    ~Q2DPolyCurve() override { DeleteAll(); }
    Q2DPolyCurve(const Q2DPolyCurve &o) : CObject() { Copy(o); }
    Q2DPolyCurve &operator=(const Q2DPolyCurve &o);
    // Replaces the curves with copies of another's.
    void Copy(const Q2DPolyCurve &o);
    Q2DPolyCurve *Clone() const { return new Q2DPolyCurve(*this); }

    // Takes ownership (a null pointer is ignored).
    void Add(Q2DCurve *pCurve);
    // Copies of another poly-curve's curves.
    void AddCurves(const Q2DPolyCurve &src);
    // Each ring of the poly-polygon as a polyline curve, closed when asked.
    void AddCurves(const Q2DPolyPolygon &polys, BOOL bClose);
    // A closed rectangle curve.
    void AddRect(const RECT &rect);
    // Moves every curve of src to the end of this one; src is left empty.
    void AppendPilfer(Q2DPolyCurve &src);
    // Deletes curve i.
    void RemoveAt(INT_PTR i);
    // Deletes every curve.
    void DeleteAll();

    INT_PTR GetSize() const { return m_curves.GetSize(); }
    Q2DCurve *GetAt(INT_PTR i) const { return m_curves[i]; }
    // The curves' pointers in a row (GetSize of them).
    Q2DCurve *const *GetData() const { return m_curves.GetData(); }
    Q2DCurve *operator[](INT_PTR i) const { return m_curves[i]; }
    BOOL IsEmpty() const { return m_curves.IsEmpty(); }

    void Transform(const Q2DLtBase &t);
    // Union of the curves' exact bounds, through t when given; nFlags is kept
    // for callers that pass one (-1) and changes nothing.
    CRect GetBBox(const Q2DLtBase *pTransform = nullptr, int nFlags = -1) const;
    // One ring per non-empty curve (see Q2DCurve::ExpandAdaptive).
    void ExpandAdaptive(Q2DPolyPolygon &polys, double tolerance) const;
    // One ring per non-empty curve (see Q2DCurve::ExpandToDevice).
    void ExpandToDevice(Q2DPolyPolygon &polys, double flatness, double minSize, const CRect *pClip) const;
    // The curves mapped through pTransform (when given) and then scaled by
    // pScale (when given), one ring each: within flatness of the mapped
    // curves, cubics spanning less than minSize become chords, and no cubic
    // takes more than 2^maxDepth chords (0: no limit).
    void ExpandApp(Q2DPolyPolygon &polys, const Q2DLtBase *pTransform, int flatness, int minSize, int maxDepth,
                   const Q2DDblSize *pScale) const;

    // Own schema first, then the count and each curve's own form.
    void Serialize(CArchive &ar) override;

private:
    CArray<Q2DCurve *> m_curves;
};

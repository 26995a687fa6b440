// Q2DQuickShapeKind: the geometry of one QuickShape kind: its handles' table
// (maxima, defaults, which handles are counts or angles), whether its curves
// bound an area, and how it builds them inside a rectangle from the handles'
// stored values. The library holds one of each (Q2DQuickShapesLibrary::GetKind).
#pragma once
#include <atltypes.h>

class Q2DPolyPolyCurve;
class Q2DQuickShapeHandles;

// One row of a kind's handle table.
struct Q2DQuickShapeHandleSpec {
    int maximum;
    int defaultValue;
    // Used as a count or an angle rather than a fraction of the maximum:
    // building keeps it within the kind's own range.
    bool absolute { false };
};

class Q2DQuickShapeKind {
public:
    virtual ~Q2DQuickShapeKind() = default;

    int GetHandleCount() const { return m_handleCount; }
    // The table row of handle n; null beyond the table.
    const Q2DQuickShapeHandleSpec *GetSpec(int n) const;
    bool IsClosed() const { return m_closed; }
    bool IsFillShown() const { return m_fillShows; }
    // The default value of handle n for these handles (a few kinds compute
    // theirs from the maxima).
    virtual int GetDefault(int n, const Q2DQuickShapeHandles &handles) const;
    // Appends the kind's poly-curves, built inside the (normalised) rectangle.
    virtual void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &handles, Q2DPolyPolyCurve &out) const = 0;

protected:
    Q2DQuickShapeKind(const Q2DQuickShapeHandleSpec *pSpecs, int count, bool closed, bool fillShows);

private:
    const Q2DQuickShapeHandleSpec *m_pSpecs { nullptr };
    int m_handleCount { 0 };
    bool m_closed { true };
    bool m_fillShows { true };
};

// Q2DLtBase: the base of every transform of the library.
//
// A transform maps document points (y growing downward on the page). It is
// defined by its 3 x 3 matrix on column vectors (GetMatrix): the six affine
// coefficients M11 M12 M13 / M21 M22 M23 give
//     x' = M11 x + M12 y + M13,   y' = M21 x + M22 y + M23,
// and planar transforms add a perspective row M31 M32 M33.
//
// Every ApplyTo reads the matrix once and then maps plainly, so arrays and
// outlines cost no virtual call per point. Integer results round to the
// nearest unit, halves away from zero, and saturate at the 32-bit limits.
#pragma once
#include <afxobject.h>
#include "Q2DForward.h"

class Q2DLtBase : public CObject {
    DECLARE_DYNAMIC(Q2DLtBase)
public:
    ~Q2DLtBase() override = default;

    // The transform's 3 x 3 matrix.
    virtual void GetMatrix(Q2DMatrix3x3 &m) const = 0;
    Q2DMatrix3x3 GetMatrix() const;
    // No perspective part.
    virtual BOOL IsAffine() const { return TRUE; }
    BOOL IsIdentity() const;

    double GetM11() const;
    double GetM12() const;
    double GetM13() const;
    double GetM21() const;
    double GetM22() const;
    double GetM23() const;
    double GetM31() const;
    double GetM32() const;
    double GetM33() const;

    // Points, in place.
    void ApplyTo(CPoint &pt) const;
    void ApplyTo(POINT *pts, INT_PTR count) const;
    void ApplyTo(Q2DDblPoint &pt) const;
    // A size is a displacement: only the linear part acts and the result keeps
    // its signs (a mirror gives a negative size, nothing is made absolute).
    void ApplyTo(SIZE &size) const;
    void ApplyTo(Q2DDblSize &size) const;
    // A rectangle's two corners (left, top) and (right, bottom) are mapped as
    // points; the result is not normalised, so a mirror swaps its edges.
    void ApplyTo(CRect &rect) const;
    void ApplyTo(Q2DDblRect &rect) const;
    // The smallest rectangle holding the image of all four corners
    // (normalised; integer edges round outward).
    void ApplyToMaxRect(CRect &rect) const;
    void ApplyToMaxRect(Q2DDblRect &rect) const;

    // Point collections: in place, or from src into dst (src may be dst).
    void ApplyTo(Q2DArrayPoint &pts) const;
    void ApplyTo(const Q2DArrayPoint &src, Q2DArrayPoint &dst) const;
    void ApplyTo(Q2DPolyPolygon &polys) const;
    void ApplyTo(Q2DOutline &outline) const;
    void ApplyTo(const Q2DOutline &src, Q2DOutline &dst) const;

    // Same matrix.
    BOOL operator==(const Q2DLtBase &other) const;
    BOOL operator!=(const Q2DLtBase &other) const { return !(*this == other); }

protected:
    Q2DLtBase() = default;
    // Transforms are values: copying copies the derived class's numbers only.
    Q2DLtBase(const Q2DLtBase &) : CObject() {}
    Q2DLtBase &operator=(const Q2DLtBase &) { return *this; }
};

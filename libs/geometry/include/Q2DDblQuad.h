// A quadrilateral of four double points, such as a rectangle taken through
// a perspective transform.
#pragma once
#include "Q2DDblRect.h"

class Q2DDblQuad {
public:
    Q2DDblQuad() noexcept = default;
    // The corners in the order (left, top), (right, top), (right, bottom), (left, bottom).
    explicit Q2DDblQuad(const Q2DDblRect &r) noexcept { SetQuad(r); }
    explicit Q2DDblQuad(const RECT &r) noexcept { SetQuad(Q2DDblRect(r)); }

    void SetQuad(const Q2DDblRect &r) noexcept;
    void SetVertex(int i, const Q2DDblPoint &pt) noexcept { m_pt[i & 3] = pt; }
    const Q2DDblPoint &GetVertex(int i) const noexcept { return m_pt[i & 3]; }

    // Every vertex through the matrix (with perspective division).
    void Transform(const Q2DMatrix3x3 &m) noexcept;
    Q2DDblRect GetBBox() const noexcept;
    // Convex and not degenerate: the four turns all go the same way.
    BOOL IsConvex() const noexcept;
    // Inside the quadrilateral or on its border (crossing count).
    BOOL PtInQuad(const Q2DDblPoint &pt) const noexcept;
    // The bilinear parameters of a point: s along vertex 0 -> 1, t along
    // vertex 0 -> 3, each in [0, 1]. A quadrilateral that folds over itself
    // can give two pairs; returns how many were found (0, 1 or 2).
    int GetParams(const Q2DDblPoint &pt, double s[2], double t[2]) const noexcept;

private:
    Q2DDblPoint m_pt[4];
};

/*
 * Applies a transform, known here by its 3x3 matrix alone, to points, sizes, rectangles, arrays
 * and outlines. The ApplyTo overloads fetch the matrix the concrete class fills in, wrap it in a
 * Mapper and work in place, or forward to an overload that does. Integer results are rounded on
 * each call, so applying two transforms in turn can differ from applying their product.
 */
#include "Q2DLtBase.h"
#include "Q2DArrayPoint.h"
#include "Q2DDblRect.h"
#include "Q2DDblSize.h"
#include "Q2DInternal.h"
#include "Q2DOutline.h"

IMPLEMENT_DYNAMIC(Q2DLtBase, CObject)

using Q2DDetail::Mapper;

Q2DMatrix3x3 Q2DLtBase::GetMatrix() const
{
    Q2DMatrix3x3 m;
    GetMatrix(m);
    return m;
}

BOOL Q2DLtBase::IsIdentity() const { return GetMatrix().IsIdentity(); }

double Q2DLtBase::GetM11() const { return GetMatrix().m[0][0]; }
double Q2DLtBase::GetM12() const { return GetMatrix().m[0][1]; }
double Q2DLtBase::GetM13() const { return GetMatrix().m[0][2]; }
double Q2DLtBase::GetM21() const { return GetMatrix().m[1][0]; }
double Q2DLtBase::GetM22() const { return GetMatrix().m[1][1]; }
double Q2DLtBase::GetM23() const { return GetMatrix().m[1][2]; }
double Q2DLtBase::GetM31() const { return GetMatrix().m[2][0]; }
double Q2DLtBase::GetM32() const { return GetMatrix().m[2][1]; }
double Q2DLtBase::GetM33() const { return GetMatrix().m[2][2]; }

void Q2DLtBase::ApplyTo(CPoint &pt) const { ApplyTo(static_cast<POINT *>(&pt), 1); }

void Q2DLtBase::ApplyTo(POINT *pts, INT_PTR count) const
{
    if (!pts || count <= 0) return;
    Mapper(GetMatrix()).MapPoints(pts, count);
}

void Q2DLtBase::ApplyTo(Q2DDblPoint &pt) const { Mapper(GetMatrix()).Map(pt.x, pt.y); }

// A size is a displacement, so translation leaves it alone: under a shift by (10, 10) the size (3,
// 4) stays (3, 4).
void Q2DLtBase::ApplyTo(SIZE &size) const
{
    double x = size.cx, y = size.cy;
    Mapper(GetMatrix()).MapVector(x, y);
    size.cx = Q2DRound(x);
    size.cy = Q2DRound(y);
}

void Q2DLtBase::ApplyTo(Q2DDblSize &size) const { Mapper(GetMatrix()).MapVector(size.cx, size.cy); }

// The RECT is read as two POINTs, left-top and right-bottom. The result is not reordered: a half
// turn takes (0, 0, 10, 10) to (0, 0, -10, -10). ApplyToMaxRect gives an ordered box.
void Q2DLtBase::ApplyTo(CRect &rect) const { ApplyTo(reinterpret_cast<POINT *>(static_cast<RECT *>(&rect)), 2); }

void Q2DLtBase::ApplyTo(Q2DDblRect &rect) const
{
    const Mapper map(GetMatrix());
    map.Map(rect.left, rect.top);
    map.Map(rect.right, rect.bottom);
}

namespace {

// All four corners are mapped because a rotation or shear can carry the extremes to any of them; a
// corner that maps to NaN is left out by Bounds.
Q2DDetail::Bounds MappedCorners(const Mapper &map, double l, double t, double r, double b)
{
    const double xs[4] = { l, r, r, l }, ys[4] = { t, t, b, b };
    Q2DDetail::Bounds bounds;
    for (int k = 0; k < 4; ++k) {
        double x = xs[k], y = ys[k];
        map.Map(x, y);
        bounds.Add(x, y);
    }
    return bounds;
}

}  // namespace

void Q2DLtBase::ApplyToMaxRect(CRect &rect) const
{
    rect = MappedCorners(Mapper(GetMatrix()), rect.left, rect.top, rect.right, rect.bottom).ToRect();
}

void Q2DLtBase::ApplyToMaxRect(Q2DDblRect &rect) const
{
    const Q2DDetail::Bounds b = MappedCorners(Mapper(GetMatrix()), rect.left, rect.top, rect.right, rect.bottom);
    rect = b.any ? Q2DDblRect(b.x0, b.x1, b.y0, b.y1) : Q2DDblRect();
}

void Q2DLtBase::ApplyTo(Q2DArrayPoint &pts) const { ApplyTo(pts.GetData(), pts.GetSize()); }

void Q2DLtBase::ApplyTo(const Q2DArrayPoint &src, Q2DArrayPoint &dst) const
{
    if (&src != &dst) dst.Copy(src);
    ApplyTo(dst);
}

void Q2DLtBase::ApplyTo(Q2DPolyPolygon &polys) const { ApplyTo(polys.GetPoints()); }

void Q2DLtBase::ApplyTo(Q2DOutline &outline) const
{
    const Mapper map(GetMatrix());
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        Q2DArrayPoint &pts = outline.GetAt(i)->GetPoints();
        map.MapPoints(pts.GetData(), pts.GetSize());
    }
}

void Q2DLtBase::ApplyTo(const Q2DOutline &src, Q2DOutline &dst) const
{
    // With one object on both sides, DeleteAll would destroy the source before it is copied.
    if (&src != &dst) {
        dst.DeleteAll();
        dst.Append(src);
    }
    ApplyTo(dst);
}

// Elements are compared exactly, so transforms of different classes are equal when their matrices
// are.
BOOL Q2DLtBase::operator==(const Q2DLtBase &other) const { return GetMatrix() == other.GetMatrix() ? TRUE : FALSE; }

/*
 * Builds, inverts and applies a transform with x' = a * x + c * y + e and y' = b * x + d * y + f.
 * Products are formed in double, while the coefficients are stored as float.
 */
#include "model/base/FloatAffine.h"

#include <algorithm>
#include <cmath>

// Maps (sx0, sy0) to p0, (sx1, sy0) to p1 and (sx0, sy2) to p2. A zero width or height fails and
// leaves the transform unchanged.
bool FloatAffine::SetFromAxes(float sx0, float sy0, float sx1, float sy2, const POINT& p0, const POINT& p1,
                              const POINT& p2)
{
    if (sx1 == sx0 || sy2 == sy0)
        return false;
    const float w = sx1 - sx0, h = sy2 - sy0;
    // Differences of far-apart 32-bit points do not fit 32 bits.
    a = float(double(p1.x) - p0.x) / w;
    b = float(double(p1.y) - p0.y) / w;
    c = float(double(p2.x) - p0.x) / h;
    d = float(double(p2.y) - p0.y) / h;
    e = float(p0.x) - a * sx0 - c * sy0;
    f = float(p0.y) - b * sx0 - d * sy0;
    return true;
}

bool FloatAffine::Invert()
{
    const double det = double(a) * d - double(b) * c;
    if (std::fabs(det) < 1e-10)
        return false;
    const double i = 1.0 / det;
    // All six results are computed before any is stored, since each still needs the old
    // coefficients.
    const double na = d * i, nb = -b * i, nc = -c * i, nd = a * i;
    const double ne = -(na * e + nc * f), nf = -(nb * e + nd * f);
    a = float(na), b = float(nb), c = float(nc), d = float(nd), e = float(ne), f = float(nf);
    return true;
}

CPoint FloatAffine::Apply(const POINT& point) const
{
    const double x = double(a) * point.x + double(c) * point.y + e;
    const double y = double(b) * point.x + double(d) * point.y + f;
    return CPoint(int(std::lround(x)), int(std::lround(y)));
}

CRect FloatAffine::Apply(const RECT& rect) const
{
    // A rotation or shear can make any corner the outermost, so the box is taken over all four.
    const CPoint corners[4] = { Apply(CPoint(rect.left, rect.top)), Apply(CPoint(rect.right, rect.top)),
                                Apply(CPoint(rect.right, rect.bottom)), Apply(CPoint(rect.left, rect.bottom)) };
    CRect box(corners[0], corners[0]);
    for (const CPoint& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

Kernel::CMatrix<double> FloatAffine::ToMatrix() const
{
    Kernel::CMatrix<double> m(3, 3);
    // The layout is for row vectors: the translation stands in the third row.
    m(0, 0) = a, m(0, 1) = b;
    m(1, 0) = c, m(1, 1) = d;
    m(2, 0) = e, m(2, 1) = f, m(2, 2) = 1;
    return m;
}

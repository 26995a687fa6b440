// The arithmetic both curve fitters share: plane vectors, a cubic's point at
// a parameter, and the least-squares cubic between two points with given end
// directions.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Q2DFit {

struct Vec {
    double x, y;
};
inline Vec operator+(Vec a, Vec b) { return { a.x + b.x, a.y + b.y }; }
inline Vec operator-(Vec a, Vec b) { return { a.x - b.x, a.y - b.y }; }
inline Vec operator*(Vec a, double s) { return { a.x * s, a.y * s }; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double Len(Vec a) { return std::hypot(a.x, a.y); }
inline Vec Unit(Vec a, Vec fallback = { 0, 0 })
{
    const double l = Len(a);
    return l > 0 ? a * (1 / l) : fallback;
}

inline Vec Bezier(const Vec b[4], double t)
{
    const double u = 1 - t;
    return b[0] * (u * u * u) + b[1] * (3 * u * u * t) + b[2] * (3 * u * t * t) + b[3] * (t * t * t);
}

// The cubic from pts[first] to pts[first + u.size() - 1] leaving along t1 and
// arriving along t2 (pointing back) that best fits the points at parameters u;
// handles a third of the chord long where the fit degenerates.
inline void LeastSquaresCubic(const std::vector<Vec> &pts, size_t first, const std::vector<double> &u, Vec t1,
                              Vec t2, Vec b[4])
{
    const Vec p0 = pts[first], p3 = pts[first + u.size() - 1];
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (size_t i = 0; i < u.size(); ++i) {
        const double t = u[i], s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        const Vec a1 = t1 * b1, a2 = t2 * b2;
        c00 += Dot(a1, a1);
        c01 += Dot(a1, a2);
        c11 += Dot(a2, a2);
        const Vec tmp = pts[first + i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
        x0 += Dot(a1, tmp);
        x1 += Dot(a2, tmp);
    }
    const double det = c00 * c11 - c01 * c01;
    double alpha1 = 0, alpha2 = 0;
    if (std::fabs(det) > 1e-12) {
        alpha1 = (x0 * c11 - x1 * c01) / det;
        alpha2 = (c00 * x1 - c01 * x0) / det;
    }
    const double seg = Len(p3 - p0);
    const double eps = 1e-6 * seg;
    if (alpha1 < eps || alpha2 < eps || !std::isfinite(alpha1) || !std::isfinite(alpha2))
        alpha1 = alpha2 = seg / 3;
    b[0] = p0;
    b[1] = p0 + t1 * alpha1;
    b[2] = p3 + t2 * alpha2;
    b[3] = p3;
}

} // namespace Q2DFit

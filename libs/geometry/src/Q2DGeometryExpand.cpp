// Q2DGeometry::ExpandLines: densifying polylines so that point-wise effects
// (roughening) have points all along every edge.
#include "Q2DGeometry.h"

#include "Q2DPolyPolygon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnitsPerMillimetre = 72000.0 / 25.4;
// A ring never grows past this many points, however long its edges: the
// pieces get longer instead.
constexpr double kMaxRingPoints = 65536;

} // namespace

void Q2DGeometry::ExpandLines(const Q2DPolyPolygon &src, Q2DPolyPolygon &dst, double spacing)
{
    Q2DPolyPolygon result;
    double step = spacing * kUnitsPerMillimetre;
    if (!(step >= 1))
        step = 1;
    Q2DArrayPoint ring, expanded;
    for (INT_PTR r = 0; r < src.GetPolygonCount(); ++r) {
        src.GetPolygon(r, ring);
        double length = 0;
        for (INT_PTR i = 1; i < ring.GetSize(); ++i)
            length += std::hypot(double(ring[i].x - ring[i - 1].x), double(ring[i].y - ring[i - 1].y));
        const double ringStep = std::max(step, length / kMaxRingPoints);
        expanded.RemoveAll();
        for (INT_PTR i = 0; i < ring.GetSize(); ++i) {
            if (i > 0) {
                const CPoint a = ring[i - 1], b = ring[i];
                const double d = std::hypot(double(b.x - a.x), double(b.y - a.y));
                const int pieces = static_cast<int>(std::ceil(d / ringStep));
                for (int k = 1; k < pieces; ++k) {
                    const double t = double(k) / pieces;
                    expanded.Add(CPoint(static_cast<LONG>(std::lround(a.x + t * (b.x - a.x))),
                                        static_cast<LONG>(std::lround(a.y + t * (b.y - a.y)))));
                }
            }
            expanded.Add(ring[i]);
        }
        result.Add(expanded);
    }
    dst = result;
}

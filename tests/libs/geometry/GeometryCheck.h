// Numerical yardsticks for the geometry tests: exact curves sampled densely
// and refined, and distances between them and polylines.
#pragma once
#include <Quarn2D.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace geomcheck {

struct Pt {
    double x, y;
};

inline double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline double DistToSegment(Pt p, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Dist(p, { a.x + t * dx, a.y + t * dy });
}

inline double DistToPolyline(Pt p, const std::vector<Pt> &line)
{
    if (line.size() == 1) return Dist(p, line[0]);
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, DistToSegment(p, line[i], line[i + 1]));
    return best;
}

// A parametric curve on [t0, t1], with the nearest-point search the checks
// need: dense samples, then a golden-section refinement around the best.
class Parametric {
public:
    Parametric(std::function<Pt(double)> at, double t0, double t1, int samples = 4096)
        : m_at(std::move(at)), m_t0(t0), m_t1(t1)
    {
        for (int i = 0; i <= samples; ++i) {
            const double t = t0 + (t1 - t0) * i / samples;
            m_samples.push_back(m_at(t));
            m_params.push_back(t);
        }
    }

    Pt At(double t) const { return m_at(t); }

    double DistanceTo(Pt p) const
    {
        size_t best = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < m_samples.size(); ++i) {
            const double d = Dist(p, m_samples[i]);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        double lo = m_params[best > 0 ? best - 1 : 0], hi = m_params[std::min(best + 1, m_params.size() - 1)];
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int k = 0; k < 80; ++k) {
            const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
            if (Dist(p, m_at(a)) < Dist(p, m_at(b)))
                hi = b;
            else
                lo = a;
        }
        return std::min(bestD, Dist(p, m_at((lo + hi) / 2)));
    }

    // The farthest any point of the polyline (its vertices and points along
    // its segments) lies from the curve, and the farthest any point of the
    // curve lies from the polyline.
    double MaxPolylineToCurve(const std::vector<Pt> &line, int perSegment = 4) const
    {
        double worst = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            worst = std::max(worst, DistanceTo(line[i]));
            if (i + 1 < line.size())
                for (int k = 1; k < perSegment; ++k) {
                    const double u = double(k) / perSegment;
                    worst = std::max(worst, DistanceTo({ line[i].x + u * (line[i + 1].x - line[i].x),
                                                         line[i].y + u * (line[i + 1].y - line[i].y) }));
                }
        }
        return worst;
    }
    double MaxCurveToPolyline(const std::vector<Pt> &line, int samples = 1500) const
    {
        double worst = 0;
        for (int i = 0; i <= samples; ++i)
            worst = std::max(worst, DistToPolyline(m_at(m_t0 + (m_t1 - m_t0) * i / samples), line));
        return worst;
    }

private:
    std::function<Pt(double)> m_at;
    double m_t0, m_t1;
    std::vector<Pt> m_samples;
    std::vector<double> m_params;
};

inline Parametric Bezier(Pt p0, Pt p1, Pt p2, Pt p3)
{
    return Parametric(
        [=](double t) {
            const double u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            return Pt { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
        },
        0, 1);
}

// The analytic arc of the library's angle rule: angle a (hundredths, anticlockwise
// from 3 o'clock on a page whose y grows downward) lies at (cx + rx cos a, cy - ry sin a).
inline Parametric EllipseArc(double rx, double ry, double start, double sweep, double cx, double cy)
{
    const double k = M_PI / 18000;
    return Parametric([=](double a) { return Pt { cx + rx * std::cos(a * k), cy - ry * std::sin(a * k) }; },
                      start, start + sweep, 8192);
}

inline std::vector<Pt> ToPts(const Q2DArrayPoint &pts)
{
    std::vector<Pt> v;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) v.push_back({ double(pts[i].x), double(pts[i].y) });
    return v;
}

}  // namespace geomcheck

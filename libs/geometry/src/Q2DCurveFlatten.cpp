// Flattening curves into polylines, and their exact bounds.
//
// Each cubic is cut into n equal parameter steps with n from Wang's formula:
// for control points P0..P3 and L the larger of |P0 - 2 P1 + P2| and
// |P1 - 2 P2 + P3|, the chords of n >= sqrt(3 L / (4 e)) equal steps stay
// within e of the cubic everywhere. Rounding the points to whole units moves
// the polyline by at most sqrt(1/2), so e is the tolerance less that. The
// counts are known before any point is made, so each curve's points are
// written once into storage sized once: no allocation per segment, no
// recursion.
#include "Q2DCurve.h"
#include "Q2DCurveWalk.h"
#include "Q2DInternal.h"
#include "Q2DLtBase.h"
#include "Q2DPolyPolygon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRoundingError = 0.70710678118654757;
// The finest flattening asked of a cubic, for tolerances the rounding alone uses up.
constexpr double kFinestBudget = 1.0 / 16;
// Steps of one cubic: enough for any cubic of 32-bit coordinates at a
// tolerance of one unit; finer requests on enormous cubics stop here.
constexpr INT_PTR kMaxSteps = INT_PTR(1) << 18;
// Points of one curve. Beyond this (only absurd curves from damaged files
// get there) the curve is flattened more coarsely rather than exhaust memory.
constexpr INT_PTR kMaxCurvePoints = INT_PTR(1) << 24;

double FlattenBudget(double tolerance)
{
    if (!(tolerance == tolerance) || tolerance < kRoundingError + kFinestBudget) return kFinestBudget;
    return tolerance - kRoundingError;
}

INT_PTR CubicSteps(const CPoint &p0, const CPoint &p1, const CPoint &p2, const CPoint &p3, double budget)
{
    const double ax = double(p0.x) - 2.0 * p1.x + p2.x, ay = double(p0.y) - 2.0 * p1.y + p2.y;
    const double bx = double(p1.x) - 2.0 * p2.x + p3.x, by = double(p1.y) - 2.0 * p2.y + p3.y;
    const double l = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    const double steps = std::ceil(std::sqrt(0.75 * l / budget));
    if (!(steps >= 1)) return 1;
    return steps >= double(kMaxSteps) ? kMaxSteps : static_cast<INT_PTR>(steps);
}

// Writes points, dropping one that repeats the point before it.
struct PointWriter {
    CPoint *out;
    INT_PTR count = 0;

    void Put(LONG x, LONG y)
    {
        if (count > 0 && out[count - 1].x == x && out[count - 1].y == y) return;
        out[count].x = x;
        out[count].y = y;
        ++count;
    }
};

// One coordinate of a cubic in power form, v0 + u (c1 + u (c2 + u c3)), as
// the flattening works out its points: the same arithmetic wherever it is read.
struct PowerForm {
    double v0, c1, c2, c3;

    double At(double u) const { return v0 + u * (c1 + u * (c2 + u * c3)); }
};

// At most this many steps are walked point by point for their extremes.
constexpr INT_PTR kFewSteps = 8;

// The least and greatest of f.At(k dt) for k from 1 to steps - 1, read at a
// few k only: the first and last, and those either side of each turn of the
// cubic, where its derivative 3 c3 u^2 + 2 c2 u + c1 changes sign. Between
// two k read the cubic runs one way only, so every value there lies between
// theirs but for the rounding of the arithmetic, far below the margin
// allowed. False, with nothing found, where that cannot be shown with room to
// spare (a slope near nothing at an end of a stretch not read, a turn missed)
// or where the margin could change which whole number an extreme rounds to:
// the caller then reads every k.
bool FewExtremes(const PowerForm &f, INT_PTR steps, double dt, double &low, double &high)
{
    INT_PTR read[12];
    int count = 0;
    const auto add = [&](INT_PTR k) {
        if (k >= 1 && k <= steps - 1) read[count++] = k;
    };
    add(1);
    add(steps - 1);
    // The turns, as roots of the derivative (the stable pair); where they
    // are worked out loosely the check of the stretches below finds it.
    const double a = 3 * f.c3, b = 2 * f.c2, c = f.c1;
    double turns[2];
    int turnCount = 0;
    if (a != 0) {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
            turns[turnCount++] = q / a;
            if (q != 0) turns[turnCount++] = c / q;
        }
    } else if (b != 0) {
        turns[turnCount++] = -c / b;
    }
    for (int i = 0; i < turnCount; ++i) {
        if (!(turns[i] > -0.5 && turns[i] < 1.5)) continue;
        const INT_PTR around = static_cast<INT_PTR>(std::floor(turns[i] * double(steps)));
        for (INT_PTR k = around - 1; k <= around + 2; ++k) add(k);
    }
    std::sort(read, read + count);
    count = static_cast<int>(std::unique(read, read + count) - read);
    // Every stretch of k not read lies where the derivative keeps one sign
    // clear of nothing: at both ends, and at its own turn when that falls
    // between them (a quadratic is furthest from its ends' values there).
    const double slopeScale = std::fabs(a) + std::fabs(b) + std::fabs(c);
    const double clear = slopeScale * 1e-9;
    const auto slope = [&](double u) { return (a * u + b) * u + c; };
    for (int i = 0; i + 1 < count; ++i) {
        if (read[i + 1] == read[i] + 1) continue;
        const double u0 = double(read[i]) * dt, u1 = double(read[i + 1]) * dt;
        const double s0 = slope(u0), s1 = slope(u1);
        if (!(std::fabs(s0) > clear) || !(std::fabs(s1) > clear) || (s0 > 0) != (s1 > 0)) return false;
        if (a != 0) {
            const double vertex = -b / (2 * a);
            if (vertex > u0 && vertex < u1) {
                const double sv = slope(vertex);
                if (!(std::fabs(sv) > clear) || (sv > 0) != (s0 > 0)) return false;
            }
        }
    }
    low = high = f.At(double(read[0]) * dt);
    for (int i = 1; i < count; ++i) {
        const double v = f.At(double(read[i]) * dt);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // A value not read is within twice the arithmetic's error of the
    // extremes read (each off the cubic by at most that error, the cubic
    // between them): a bound far above the power form's few roundings.
    const double error = 1e-12 * (std::fabs(f.v0) + std::fabs(f.c1) + std::fabs(f.c2) + std::fabs(f.c3));
    return Q2DRound(low - 2 * error) == Q2DRound(low) && Q2DRound(high + 2 * error) == Q2DRound(high);
}

}  // namespace

template <class Writer>
void Q2DCurve::FlattenWith(Writer &w, double tolerance, const CRect *pClip, double minSize, INT_PTR maxSteps) const
{
    const INT_PTR n = m_points.GetSize();
    if (n == 0) return;
    const CPoint *p = m_points.GetData();
    const WORD *t = m_types.GetData();
    double budget = FlattenBudget(tolerance);
    // A cubic lies within its control points: one outside the clip, or
    // smaller than the least size, is drawn as its chord.
    auto stepsOf = [&](INT_PTR i0, INT_PTR i1, INT_PTR i2, INT_PTR i3) -> INT_PTR {
        if (pClip || minSize > 0) {
            const LONG left = std::min({ p[i0].x, p[i1].x, p[i2].x, p[i3].x });
            const LONG right = std::max({ p[i0].x, p[i1].x, p[i2].x, p[i3].x });
            const LONG top = std::min({ p[i0].y, p[i1].y, p[i2].y, p[i3].y });
            const LONG bottom = std::max({ p[i0].y, p[i1].y, p[i2].y, p[i3].y });
            if (minSize > 0 && double(right) - left < minSize && double(bottom) - top < minSize) return 1;
            if (pClip && (right < pClip->left || left > pClip->right || bottom < pClip->top || top > pClip->bottom))
                return 1;
        }
        const INT_PTR steps = CubicSteps(p[i0], p[i1], p[i2], p[i3], budget);
        return maxSteps > 0 && steps > maxSteps ? maxSteps : steps;
    };

    // First pass: how many points at most. The step counts of the first
    // cubics are kept for the second pass (on the stack: most curves fit).
    constexpr int kKept = 256;
    INT_PTR kept[kKept];
    INT_PTR total;
    for (;;) {
        total = 1;
        int cubic = 0;
        Q2DDetail::WalkSegments(
            p, t, n, m_bClosed, [&](INT_PTR, INT_PTR) { ++total; },
            [&](INT_PTR i0, INT_PTR i1, INT_PTR i2, INT_PTR i3) {
                const INT_PTR steps = stepsOf(i0, i1, i2, i3);
                if (cubic < kKept) kept[cubic++] = steps;
                total += steps;
            });
        if (total <= kMaxCurvePoints || total <= n + 1) break;
        budget *= 4;  // halves every cubic's steps
    }

    w.Reserve(total);
    w.Put(p[0].x, p[0].y);
    int cubic = 0;
    Q2DDetail::WalkSegments(
        p, t, n, m_bClosed, [&](INT_PTR, INT_PTR j) { w.Put(p[j].x, p[j].y); },
        [&](INT_PTR i0, INT_PTR i1, INT_PTR i2, INT_PTR i3) {
            const INT_PTR steps = cubic < kKept ? kept[cubic++] : stepsOf(i0, i1, i2, i3);
            // Power form: P(t) = P0 + t (c1 + t (c2 + t c3)).
            const double x0 = p[i0].x, y0 = p[i0].y;
            const PowerForm fx { x0, 3.0 * (double(p[i1].x) - x0), 3.0 * (x0 - 2.0 * p[i1].x + p[i2].x),
                                 double(p[i3].x) - x0 + 3.0 * (double(p[i1].x) - p[i2].x) };
            const PowerForm fy { y0, 3.0 * (double(p[i1].y) - y0), 3.0 * (y0 - 2.0 * p[i1].y + p[i2].y),
                                 double(p[i3].y) - y0 + 3.0 * (double(p[i1].y) - p[i2].y) };
            const double dt = 1.0 / double(steps);
            if constexpr (Writer::TakesSides()) {
                // Only the extremes of the inner points on the sides wanted.
                // Rounding keeps the order of values (these are finite), so
                // the extremes of the rounded points are the rounded extremes
                // of the values: each side rounds two values, not every one.
                const int wanted = steps > 1 ? w.SidesWanted(p[i0], p[i1], p[i2], p[i3]) : 0;
                const auto extremes = [steps, dt](const PowerForm &f, double &low, double &high) {
                    if (steps > kFewSteps && FewExtremes(f, steps, dt, low, high)) return;
                    low = high = f.At(dt);
                    for (INT_PTR k = 2; k < steps; ++k) {
                        const double v = f.At(double(k) * dt);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                };
                double low, high;
                if (wanted & 1) {
                    extremes(fx, low, high);
                    w.PutX(Q2DRound(low));
                    w.PutX(Q2DRound(high));
                }
                if (wanted & 2) {
                    extremes(fy, low, high);
                    w.PutY(Q2DRound(low));
                    w.PutY(Q2DRound(high));
                }
            } else {
                for (INT_PTR k = 1; k < steps; ++k) {
                    const double u = double(k) * dt;
                    w.Put(Q2DRound(fx.At(u)), Q2DRound(fy.At(u)));
                }
            }
            w.Put(p[i3].x, p[i3].y);
        });
}

INT_PTR Q2DCurve::FlattenInto(Q2DArrayPoint &out, double tolerance, const CRect *pClip, double minSize,
                              INT_PTR maxSteps) const
{
    // Writes the points after those out holds, dropping one that repeats
    // the point before it.
    struct ArrayWriter {
        static constexpr bool TakesSides() { return false; }
        Q2DArrayPoint &out;
        INT_PTR old;
        PointWriter w { nullptr };

        void Reserve(INT_PTR most)
        {
            out.SetSize(old + most);
            w.out = out.GetData() + old;
        }
        void Put(LONG x, LONG y) { w.Put(x, y); }
    };
    ArrayWriter writer { out, out.GetSize() };
    FlattenWith(writer, tolerance, pClip, minSize, maxSteps);
    if (writer.w.out == nullptr) return 0;
    out.SetSize(writer.old + writer.w.count);
    return writer.w.count;
}

void Q2DCurve::AddFlattenedBBox(double tolerance, CRect &box, bool &any) const
{
    // A repeated point changes no box: every point is taken. Whole numbers
    // round to themselves on the way back.
    Q2DDetail::Bounds bounds;
    if (any)
        bounds = { double(box.left), double(box.top), double(box.right), double(box.bottom), true };
    // The points on the curve (the flattening writes each of them) go in
    // first. A cubic lies within its control points, and so does each point
    // its flattening works out: the power form's error is far below half a
    // unit at any 32-bit coordinate, and rounding to whole units keeps a
    // value within whole bounds. Where the control points' span on a side
    // lies within the box already, that side of the cubic's inner points
    // changes nothing and is not worked out.
    // The cubics' inner control points go to a box of their own: where it
    // lies within the box of the points on the curve (always, for lines
    // alone), no cubic can widen it and nothing is flattened.
    const INT_PTR n = m_points.GetSize();
    Q2DDetail::Bounds controls;
    if (n > 0) {
        const CPoint *p = m_points.GetData();
        bounds.Add(p[0].x, p[0].y);
        Q2DDetail::WalkSegments(
            p, m_types.GetData(), n, m_bClosed, [&](INT_PTR, INT_PTR j) { bounds.Add(p[j].x, p[j].y); },
            [&](INT_PTR, INT_PTR i1, INT_PTR i2, INT_PTR i3) {
                bounds.Add(p[i3].x, p[i3].y);
                controls.Add(p[i1].x, p[i1].y);
                controls.Add(p[i2].x, p[i2].y);
            });
    }
    struct BoxWriter {
        static constexpr bool TakesSides() { return true; }
        Q2DDetail::Bounds &bounds;
        void Reserve(INT_PTR) {}
        void Put(LONG x, LONG y) { bounds.Add(x, y); }
        // Only once a point is in (the curve's first, above): the sides alone.
        void PutX(LONG x)
        {
            bounds.x0 = std::min(bounds.x0, double(x));
            bounds.x1 = std::max(bounds.x1, double(x));
        }
        void PutY(LONG y)
        {
            bounds.y0 = std::min(bounds.y0, double(y));
            bounds.y1 = std::max(bounds.y1, double(y));
        }
        // 1: the inner points' x may widen the box, 2: their y, 3: both.
        int SidesWanted(const CPoint &p0, const CPoint &p1, const CPoint &p2, const CPoint &p3) const
        {
            const double left = std::min({ p0.x, p1.x, p2.x, p3.x }), right = std::max({ p0.x, p1.x, p2.x, p3.x });
            const double top = std::min({ p0.y, p1.y, p2.y, p3.y }), bottom = std::max({ p0.y, p1.y, p2.y, p3.y });
            return (left < bounds.x0 || right > bounds.x1 ? 1 : 0) | (top < bounds.y0 || bottom > bounds.y1 ? 2 : 0);
        }
    } writer { bounds };
    if (controls.any && (controls.x0 < bounds.x0 || controls.x1 > bounds.x1 || controls.y0 < bounds.y0 ||
                         controls.y1 > bounds.y1))
        FlattenWith(writer, tolerance, nullptr, 0, 0);
    // Every side is a LONG taken in as a double, exactly: it comes back as
    // it went in, without the rounding outward ToRect would do to nothing.
    if (bounds.any)
        box = CRect(static_cast<LONG>(bounds.x0), static_cast<LONG>(bounds.y0), static_cast<LONG>(bounds.x1),
                    static_cast<LONG>(bounds.y1));
    any = bounds.any;
}

void Q2DCurve::ExpandAdaptive(Q2DArrayPoint &pts, double tolerance) const { FlattenInto(pts, tolerance); }

void Q2DCurve::ExpandAdaptive(Q2DPolyPolygon &polys, double tolerance) const
{
    polys.EndRing(FlattenInto(polys.GetPoints(), tolerance));
}

void Q2DCurve::ExpandToDevice(Q2DPolyPolygon &polys, double flatness, double minSize, const CRect *pClip) const
{
    polys.EndRing(FlattenInto(polys.GetPoints(), flatness, pClip, minSize));
}

void Q2DCurve::ExpandApproximately(Q2DPolyPolygon &polys, double flatness, double minSize, INT_PTR maxSteps) const
{
    polys.EndRing(FlattenInto(polys.GetPoints(), flatness, nullptr, minSize, maxSteps));
}

namespace {

// Extremes of one coordinate of a cubic inside (0, 1), where its derivative
// 3 (a t^2 + b t + c) vanishes.
template <class Visit> void CubicExtremes(double p0, double p1, double p2, double p3, Visit &&visit)
{
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto at = [&](double u) {
        if (u > 0 && u < 1) visit(u);
    };
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (scale == 0) return;
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0) at(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double sq = std::sqrt(disc);
    // The stable pair of roots.
    const double q = -0.5 * (b + (b >= 0 ? sq : -sq));
    at(q / a);
    if (q != 0) at(c / q);
}

struct DPt {
    double x, y;
};

void AddCubicBounds(Q2DDetail::Bounds &b, const DPt &p0, const DPt &p1, const DPt &p2, const DPt &p3)
{
    b.Add(p3.x, p3.y);
    auto point = [&](double u) {
        const double v = 1 - u;
        const double w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
        b.Add(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
    };
    CubicExtremes(p0.x, p1.x, p2.x, p3.x, point);
    CubicExtremes(p0.y, p1.y, p2.y, p3.y, point);
}

}  // namespace

CRect Q2DCurve::GetBBox(const Q2DLtBase *pTransform) const
{
    const INT_PTR n = m_points.GetSize();
    if (n == 0) return CRect(0, 0, 0, 0);
    Q2DDetail::Bounds b;
    const CPoint *p = m_points.GetData();

    if (pTransform && !pTransform->IsAffine()) {
        // A perspective image of a cubic is no cubic: bound the mapped flattening instead.
        Q2DArrayPoint flat;
        FlattenInto(flat, 0.5);
        const Q2DDetail::Mapper map(pTransform->GetMatrix());
        for (INT_PTR i = 0; i < flat.GetSize(); ++i) {
            double x = flat[i].x, y = flat[i].y;
            map.Map(x, y);
            b.Add(x, y);
        }
        return b.ToRect();
    }

    // Affine images of cubics are the cubics of the mapped control points.
    const Q2DDetail::Mapper map(pTransform ? pTransform->GetMatrix() : Q2DMatrix3x3());
    auto mapped = [&](INT_PTR i) {
        DPt d { double(p[i].x), double(p[i].y) };
        if (pTransform) map.Map(d.x, d.y);
        return d;
    };
    const DPt first = mapped(0);
    b.Add(first.x, first.y);
    Q2DDetail::WalkSegments(
        p, m_types.GetData(), n, FALSE,
        [&](INT_PTR, INT_PTR j) {
            const DPt d = mapped(j);
            b.Add(d.x, d.y);
        },
        [&](INT_PTR i0, INT_PTR i1, INT_PTR i2, INT_PTR i3) {
            AddCubicBounds(b, mapped(i0), mapped(i1), mapped(i2), mapped(i3));
        });
    return b.ToRect();
}

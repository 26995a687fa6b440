/*
 * Turns pen samples into a pressure curve in three passes, where the points one pass returns are
 * what the next takes. Profile measures the distance run and pairs it with the pressure, Smooth
 * averages and thins those points, and FitPressureCurve fits cubics and scales both axes. The
 * passes hold no state; the lookups in between rely on distances that do not fall from front to
 * back, which Profile's running sum provides.
 */
#include "tools/line/PressureFit.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>

#include <algorithm>
#include <cmath>

namespace PressureFit {

namespace {

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
double PressureRound(double v) { return std::floor(v + 0.5); }

// The profile read as straight pieces: its value at d.
double ValueAt(const std::vector<Q2DDblPoint>& profile, double d)
{
    // The profile must not be empty. A distance before its first point or past its last takes that
    // end's value.
    if (d <= profile.front().x)
        return profile.front().y;
    // The first piece that reaches d decides: between (0, 100) and (10, 200), d = 4 gives f = 0.4
    // and so 140.
    for (size_t i = 1; i < profile.size(); ++i)
        if (d <= profile[i].x) {
            const double span = profile[i].x - profile[i - 1].x;
            const double f = span > 0 ? (d - profile[i - 1].x) / span : 1;
            return profile[i - 1].y + (profile[i].y - profile[i - 1].y) * f;
        }
    return profile.back().y;
}

// The mean of the profile over [lo, hi], by the trapezoid rule on its pieces.
double Mean(const std::vector<Q2DDblPoint>& profile, double lo, double hi)
{
    // A window without width would divide by zero below, so it gives the value at its start.
    if (hi <= lo)
        return ValueAt(profile, lo);
    // Cutting at the points inside the window puts the changes of slope at the ends of pieces. For
    // (0, 100), (10, 200), (20, 200) over [0, 20] the areas are 1500 and 2000, and the mean is
    // 175.
    std::vector<double> cuts { lo };
    for (const Q2DDblPoint& p : profile)
        if (p.x > lo && p.x < hi)
            cuts.push_back(p.x);
    cuts.push_back(hi);
    double area = 0;
    for (size_t i = 1; i < cuts.size(); ++i)
        area += (ValueAt(profile, cuts[i - 1]) + ValueAt(profile, cuts[i])) / 2 * (cuts[i] - cuts[i - 1]);
    return area / (hi - lo);
}

} // namespace

std::vector<Q2DDblPoint> Profile(const std::vector<PenSample>& samples)
{
    std::vector<Q2DDblPoint> profile;
    double distance = 0;
    const PenSample* pLast = nullptr;
    for (const PenSample& sample : samples) {
        if (pLast != nullptr && sample.position == pLast->position)
            continue;
        if (pLast != nullptr)
            distance += std::hypot(double(sample.position.x - pLast->position.x),
                                   double(sample.position.y - pLast->position.y));
        // The stored distance is rounded but the running sum is not, so rounding errors do not add
        // up along a long stroke.
        profile.emplace_back(PressureRound(distance), double(static_cast<unsigned>(sample.pressure)));
        pLast = &sample;
    }
    return profile;
}

std::vector<Q2DDblPoint> Smooth(const std::vector<Q2DDblPoint>& profile, int extentX, int extentY)
{
    std::vector<Q2DDblPoint> out;
    if (profile.size() < 2)
        return out;
    const double extent = std::sqrt(std::max(0.0, double(extentX) * double(extentY)));
    // Extents of 1000 by 1000 give a half-width of 63; tiny or zero extents still give 1.
    const double w = std::max(1.0, PressureRound(extent * 0.0625));
    const double last = profile.back().x;
    size_t b = 0;
    while (b + 1 < profile.size()) {
        const double d = profile[b].x;
        double lo = d - w;
        if (lo < 1)
            lo = 0;
        const double hi = std::min(d + w, last);
        out.emplace_back(d, PressureRound(Mean(profile, lo, hi)));
        // The next window is centred on the first point at or past this one's end, and at least
        // one point on, so the loop ends. The last profile point gets no window of its own.
        size_t next = b + 1;
        while (next + 1 < profile.size() && profile[next].x < hi)
            ++next;
        b = next;
    }
    // One window covered the stroke; a second point of equal value gives FitPressureCurve the two
    // it asks for.
    if (out.size() == 1)
        out.emplace_back(last, out.front().y);
    return out;
}

bool FitPressureCurve(const std::vector<Q2DDblPoint>& points, int pressureMin, int pressureMax,
                      QuarnGDI::CPressureProfile& out)
{
    out.RemoveAll();
    if (points.size() < 2)
        return false;
    const double length = points.back().x;
    const double range = double(pressureMax) - double(pressureMin);
    if (!(length > 0) || !(range > 0))
        return false;
    // Fitted in the profile's own units, within 100 of them, then scaled.
    Q2DArrayPoint raw;
    for (const Q2DDblPoint& p : points)
        raw.Add(static_cast<int>(PressureRound(p.x)), static_cast<int>(PressureRound(p.y)));
    Q2DCurve fitted;
    Q2DGeometry::FitCurve(fitted, raw, FALSE, FALSE, 100, 0);
    // Fitted control points can overshoot the pressure range, hence the clamp. With length 400 and
    // range 0..1000, (100, 500) becomes (0.25, 0.5).
    auto normal = [&](const CPoint& p) {
        return Q2DDblPoint(p.x / length, std::clamp((p.y - pressureMin) / range, 0.0, 1.0));
    };
    for (INT_PTR i = 0; i < fitted.GetPointCount();) {
        if (i == 0) {
            out.StartCurve(normal(fitted.GetPoint(0)));
            // A cubic takes three points, two handles and the end node, so the index moves on by
            // three.
            ++i;
        } else if ((fitted.GetType(i) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 2 < fitted.GetPointCount()) {
            out.AddCubic(normal(fitted.GetPoint(i)), normal(fitted.GetPoint(i + 1)), normal(fitted.GetPoint(i + 2)));
            i += 3;
        } else {
            out.AddLine(normal(fitted.GetPoint(i)));
            ++i;
        }
    }
    return out.GetNodeCount() >= 2;
}

} // namespace PressureFit

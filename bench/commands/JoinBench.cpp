// Join Add of two overlapping closed outlines of 10,000 cubic nodes each:
// flattening, the union and the fitting of curves to the result, as the
// command does it; beside it the polygon clipper's own union of the same
// flattened polygons, so that the two can be compared in one run.
#include "model/commands/CmdJoin.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>

namespace {

constexpr int kNodes = 10000;

// A closed wavy ring of cubic segments: radius 2 inches with ripples, so
// that the outline has detail everywhere and the two rings cross often.
Q2DCurve MakeOutline(double cx, double cy, double phase)
{
    const double r = 144000, ripple = 6000;
    auto at = [&](double a) {
        const double rr = r + ripple * std::sin(a * 37 + phase);
        return CPoint(int(cx + rr * std::cos(a)), int(cy + rr * std::sin(a)));
    };
    Q2DCurve curve;
    const double step = 2 * M_PI / kNodes;
    curve.StartCurve(at(0), Q2DNK_SMOOTH);
    for (int i = 0; i < kNodes; ++i) {
        const double a = i * step;
        curve.AddCubic(at(a + step / 3), at(a + 2 * step / 3), at(a + step), Q2DNK_SMOOTH, Q2DNK_SMOOTH, FALSE);
    }
    curve.AddClose();
    return curve;
}

struct Outlines {
    Q2DCurve a = MakeOutline(0, 0, 0);
    Q2DCurve b = MakeOutline(100000, 30000, 1.3);
};

const Outlines& Shared()
{
    static const Outlines outlines;
    return outlines;
}

Q2DPolyPolygon Flatten(const Q2DCurve& curve)
{
    Q2DPolyPolygon rings;
    curve.ExpandAdaptive(rings, 1.0);
    return rings;
}

void JoinAdd(benchmark::State& state)
{
    const Outlines& outlines = Shared();
    size_t nodes = 0;
    for (auto _ : state) {
        const Q2DPolyPolygon a = Flatten(outlines.a), b = Flatten(outlines.b);
        const Q2DPolyPolygon* rings[] = { &a, &b };
        Q2DPolyCurve joined;
        if (!CCmdJoin::JoinPolygons(rings, 2, CCmdJoin::Add, joined, 100, 7200))
            state.SkipWithError("join failed");
        nodes = joined.GetSize() > 0 ? static_cast<size_t>(joined[0]->GetOnCurveCount()) : 0;
        benchmark::DoNotOptimize(joined);
    }
    state.counters["result nodes"] = static_cast<double>(nodes);
}
BENCHMARK(JoinAdd)->Unit(benchmark::kMillisecond);

ClipperLib::Paths ToPaths(const Q2DPolyPolygon& polys)
{
    ClipperLib::Paths paths;
    Q2DArrayPoint ring;
    for (INT_PTR i = 0; i < polys.GetPolygonCount(); ++i) {
        polys.GetPolygon(i, ring);
        ClipperLib::Path path;
        for (INT_PTR k = 0; k < ring.GetSize(); ++k)
            path.emplace_back(ring[k].x, ring[k].y);
        paths.push_back(std::move(path));
    }
    return paths;
}

// The clipper alone on the polygons flattened once, outside the timing.
void ClipperUnion(benchmark::State& state)
{
    const ClipperLib::Paths a = ToPaths(Flatten(Shared().a)), b = ToPaths(Flatten(Shared().b));
    state.counters["input points"] = static_cast<double>(a[0].size() + b[0].size());
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(a, ClipperLib::ptSubject, true);
        clipper.AddPaths(b, ClipperLib::ptClip, true);
        ClipperLib::Paths result;
        clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ClipperUnion)->Unit(benchmark::kMillisecond);

} // namespace

#include "tools/line/CurveFitting.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A hand's wavy stroke of n samples, a few document units apart.
Q2DArrayPoint Stroke(int n)
{
    Q2DArrayPoint points;
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.01;
        points.Add(int(i * 140 + 9000 * std::sin(t * 1.3)), int(20000 * std::sin(t) + 3000 * std::sin(t * 7.1)));
    }
    return points;
}

void FitStroke(benchmark::State& state)
{
    const Q2DArrayPoint points = Stroke(5000);
    const int smoothness = static_cast<int>(state.range(0));
    INT_PTR nodes = 0;
    for (auto _ : state) {
        Q2DArrayPoint cleaned(points);
        Q2DGeometry::Clean(cleaned, 2880);
        Q2DCurve curve;
        // 20 pixels at 100 %: the freehand tool's segment limit.
        CurveFitting::FitCurveToPoints(curve, cleaned, false, false, smoothness, 20 * 720);
        nodes = curve.GetOnCurveCount();
        benchmark::DoNotOptimize(curve.GetPointCount());
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(FitStroke)->Arg(25)->Arg(75)->Unit(benchmark::kMillisecond);

// 10,000 smooth nodes on a long wave.
Q2DCurve LongCurve()
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 0), Q2DNK_SMOOTH);
    for (int i = 1; i < 10000; ++i) {
        const CPoint end(i * 1000, int(5000 * std::sin(i * 0.3)));
        curve.AddCubic(CPoint(end.x - 700, end.y - 300), CPoint(end.x - 300, end.y + 300), end, Q2DNK_SMOOTH,
                       Q2DNK_SMOOTH, FALSE);
    }
    return curve;
}

// The node tool's hover over the curve, then one drag step of the node mover:
// the neighbourhood copied, the node moved, its smart handles recomputed.
void HitAndDragNode(benchmark::State& state)
{
    const Q2DCurve curve = LongCurve();
    const CPoint target(5000 * 1000, int(5000 * std::sin(5000 * 0.3)));
    for (auto _ : state) {
        INT_PTR segment = -1;
        double t = 0;
        CPoint at;
        curve.HitTest(target, 200, &segment, &t, &at);
        const INT_PTR node = curve.FindClosestOnCurvePoint(at);
        Q2DCurve around;
        const INT_PTR index = curve.GetNeighbors(node, around);
        around.SetPoint(index, around.GetPoint(index) + CSize(300, -500));
        around.UpdateSmartPoints(FALSE);
        Q2DArrayPoint flat;
        around.Expand(flat, 64);
        benchmark::DoNotOptimize(flat.GetSize());
    }
}
BENCHMARK(HitAndDragNode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

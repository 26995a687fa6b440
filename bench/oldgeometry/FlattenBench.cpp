// 100,000 cubic Beziers of a few hundred to a few thousand units flattened
// into integer polygons by the older library (depth chosen from each curve's
// length at a density that gives about as many points as the anchor), beside
// QPainterPath turning the same curves into polygons. Both report their
// point counts.
#include "model/base/ArrayPoint.h"
#include "model/base/CurveFlatten.h"

#include <BenchPairs.h>
#include <QPainterPath>
#include <QPolygonF>
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

constexpr int kCurves = 100000;
// Depth 6 or 7 for these curves: 64 to 128 points each.
constexpr int kDensity = 8;
const char* const kWork = "flatten 100,000 Beziers into polygons";

std::vector<std::array<POINT, 4>> Curves()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> start(0, 200000);
    std::uniform_int_distribution<int> step(-3000, 3000);
    std::vector<std::array<POINT, 4>> curves(kCurves);
    for (auto& c : curves) {
        c[0] = { start(random), start(random) };
        for (int i = 1; i < 4; ++i)
            c[i] = { c[i - 1].x + step(random), c[i - 1].y + step(random) };
    }
    return curves;
}

void Ours(benchmark::State& state)
{
    const auto curves = Curves();
    CArrayPoint output;
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto& c : curves) {
            output.SetSize(0);
            output.Add(c[0]);
            AppendBezier(output, c[1], c[2], c[3], ChooseBezierDepth(output, c[1], c[2], c[3], kDensity));
            points += static_cast<size_t>(output.GetSize());
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    vn::bench::Ours(state, kWork);
}

void QtPath(benchmark::State& state)
{
    const auto curves = Curves();
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto& c : curves) {
            QPainterPath path(QPointF(c[0].x, c[0].y));
            path.cubicTo(QPointF(c[1].x, c[1].y), QPointF(c[2].x, c[2].y), QPointF(c[3].x, c[3].y));
            const QList<QPolygonF> polygons = path.toSubpathPolygons();
            for (const QPolygonF& polygon : polygons)
                points += static_cast<size_t>(polygon.size());
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    vn::bench::Anchor(state, kWork, "QPainterPath toSubpathPolygons");
}

} // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(QtPath)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

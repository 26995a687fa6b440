// Flattening as a redraw of a large drawing does it: many ellipses and
// curves, each expanded into one outline.
#include <Quarn2D.h>
#include <benchmark/benchmark.h>

namespace {

// 10,000 ellipses of assorted sizes, a quarter of them arcs.
Q2DPolyPolyCurve MakeEllipses()
{
    Q2DPolyPolyCurve all;
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) & 0xFFFF);
    };
    for (int i = 0; i < 10000; ++i) {
        auto *curves = new Q2DPolyCurve;
        auto *c = new Q2DCurve;
        const int rx = 500 + next() * 20, ry = 500 + next() * 15;
        const int sweep = (i % 4 == 0) ? 9000 + next() % 27000 : 36000;
        c->AppendEllipse(rx, ry, next() % 36000, sweep, next() * 50, next() * 50);
        if (sweep == 36000) c->AddClose();
        curves->Add(c);
        all.Add(curves);
    }
    return all;
}

void FlattenEllipses(benchmark::State &state)
{
    const Q2DPolyPolyCurve ellipses = MakeEllipses();
    const double tolerance = static_cast<double>(state.range(0));
    INT_PTR points = 0;
    for (auto _ : state) {
        Q2DOutline outline;
        ellipses.ExpandAdaptive(outline, tolerance);
        points = 0;
        for (INT_PTR i = 0; i < outline.GetSize(); ++i) points += outline.GetAt(i)->GetPoints().GetSize();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["ellipses/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
// One unit, the screen at high zoom (about 36 units), and a twenty-fifth of an inch.
BENCHMARK(FlattenEllipses)->Arg(1)->Arg(36)->Arg(2880)->Unit(benchmark::kMillisecond);

void BuildEllipses(benchmark::State &state)
{
    for (auto _ : state) {
        Q2DPolyPolyCurve all = MakeEllipses();
        benchmark::DoNotOptimize(all.GetSize());
    }
}
BENCHMARK(BuildEllipses)->Unit(benchmark::kMillisecond);

void TransformEllipses(benchmark::State &state)
{
    Q2DPolyPolyCurve ellipses = MakeEllipses();
    const Q2DLtGeneral t = Q2DLtGeneral(Q2DLtRotate(1)) + Q2DLtScale(1.0001) + Q2DLtTranslate(1, -1);
    for (auto _ : state) ellipses.Transform(t);
}
BENCHMARK(TransformEllipses)->Unit(benchmark::kMillisecond);

}  // namespace

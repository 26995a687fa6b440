// Create Contour's polygon work on a closed outline of 10,000 cubic nodes:
// flattening, cleaning, the vertex offset outward, the overlap cleaning and
// the fitting of curves to the result, as the command does it; beside it the
// polygon clipper's own offset of the same flattened polygon, with mitred
// joins at the same distance, in the same run.
#include "commands/targets/objects/CreateContourCt.h"
#include "model/objects/PolyCurveDo.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <clipper.hpp>

#include "BenchPairs.h"
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kNodes = 10000;
const char* const kWork = "outside contour of a 10,000-node outline";

// A closed wavy ring of cubic segments: radius 2 inches with ripples, so
// that the outline has detail everywhere.
Q2DCurve MakeOutline()
{
    const double r = 144000, ripple = 6000;
    auto at = [&](double a) {
        const double rr = r + ripple * std::sin(a * 37);
        return CPoint(int(rr * std::cos(a)), int(rr * std::sin(a)));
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

const CPolyCurveDo& Outline()
{
    static const Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(MakeOutline()));
    return *object;
}

// Small, outside: 2% of the outline's diagonal.
double Distance() { return CCreateContourCt::GetDistance(Outline(), CCreateContourCt::GetPercent(0, false, 0), false); }

void BM_CreateContourOutside(benchmark::State& state)
{
    const CPolyCurveDo& outline = Outline();
    const double distance = Distance();
    size_t nodes = 0;
    vn::bench::Ours(state, kWork);
    for (auto _ : state) {
        Q2DPolyPolygon source;
        CCreateContourCt::GetSourceRings(outline, source);
        Q2DPolyCurve contour;
        if (!CCreateContourCt::BuildContour(source, distance, false, contour, 250, 7200))
            state.SkipWithError("no contour");
        nodes = contour.GetSize() > 0 ? static_cast<size_t>(contour[0]->GetOnCurveCount()) : 0;
        benchmark::DoNotOptimize(contour);
    }
    state.counters["result nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_CreateContourOutside)->Unit(benchmark::kMillisecond);

// The clipper alone on the polygon flattened once, outside the timing.
void BM_ClipperOffsetOutside(benchmark::State& state)
{
    Q2DPolyPolygon source;
    CCreateContourCt::GetSourceRings(Outline(), source);
    ClipperLib::Paths paths;
    Q2DArrayPoint ring;
    for (INT_PTR i = 0; i < source.GetPolygonCount(); ++i) {
        source.GetPolygon(i, ring);
        ClipperLib::Path path;
        for (INT_PTR k = 0; k < ring.GetSize(); ++k)
            path.emplace_back(ring[k].x, ring[k].y);
        paths.push_back(std::move(path));
    }
    const double distance = Distance();
    state.counters["input points"] = static_cast<double>(paths.empty() ? 0 : paths[0].size());
    vn::bench::Anchor(state, kWork, "Clipper offset");
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset;
        offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths result;
        offset.Execute(result, distance);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ClipperOffsetOutside)->Unit(benchmark::kMillisecond);

} // namespace

// The view's object hit tests at 1k, 10k, 100k and 1M simple objects on one
// layer (rectangles scattered over a 100-inch spread, one in ten pairs
// of neighbours grouped, sized with the count so that a point lies in one or two of them,
// as on a map or a plan): one click, a small marquee, a marquee round everything, a click
// straight after one object moved (the index mended), and a layer's search
// for a drawing tile. Beside each click, the walk over every object that the
// hit test made before layers were indexed.
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "view/hittest/HitTester.h"

#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSpread = 100 * 72000;
constexpr int kTolerance = 300;

// The whole walk: every object of the layer, as before the index.
class CWalkPoint : public CVHitTesterPoint
{
public:
    using CVHitTesterPoint::CVHitTesterPoint;
    void VisitLayer(CLayer* pLayer) override { CObjectVisitor::VisitLayer(pLayer); }
};

struct Drawing {
    Kernel::CPtr<CSpread> spread;
    std::vector<CPoint> points;
    std::vector<CBaseDo*> objects;

    explicit Drawing(int count)
    {
        spread = new CSpread;
        spread->AddLayer(new CLayer(L"Layer 1"));
        spread->SetCurrentLayer(0);
        std::mt19937 random(5);
        // Sides of a third to one and a half times the spacing of a grid of
        // that many objects.
        const int spacing = static_cast<int>(kSpread / std::sqrt(static_cast<double>(count)));
        std::uniform_int_distribution<int> at(0, kSpread - 2 * spacing), size(spacing / 3, spacing * 3 / 2);
        CBaseDoVector pending;
        int x = 0, y = 0;
        for (int i = 0; i < count; ++i) {
            // The second of a group's pair lies beside the first.
            if (i % 10 == 1) {
                x += spacing / 2;
                y += spacing / 2;
            } else {
                x = at(random);
                y = at(random);
            }
            Q2DCurve curve;
            curve.AddRect(CRect(x, y, x + size(random), y + size(random)));
            Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
            object->SetFill(QuarnGDI::CFillSolid(RGB(i % 255, 90, 200)), false, true);
            if (i % 10 < 2) {
                pending.emplace_back(object.Get());
                if (pending.size() == 2) {
                    Kernel::CPtr<CGroupDo> group = new CGroupDo(pending, 0);
                    spread->AddObject(group.Get());
                    objects.push_back(group.Get());
                    pending.clear();
                }
                continue;
            }
            spread->AddObject(object.Get());
            objects.push_back(object.Get());
        }
        for (int i = 0; i < 256; ++i)
            points.emplace_back(at(random), at(random));
        // The index is built by the first query, as the first click or
        // drawing after loading builds it.
        std::vector<int> positions;
        spread->GetLayer(0)->FindObjectsNear(CRect(0, 0, 1, 1), positions);
    }
};

Drawing& Shared(int count)
{
    static std::map<int, std::unique_ptr<Drawing>> drawings;
    std::unique_ptr<Drawing>& drawing = drawings[count];
    if (!drawing)
        drawing = std::make_unique<Drawing>(count);
    return *drawing;
}

void BM_HitTestPoint(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        CBaseDoVector hits;
        CVHitTesterPoint(true, d.points[i++ % d.points.size()], hits, kTolerance, false).VisitSpread(d.spread.Get());
        found += hits.size();
    }
    state.counters["hits"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitTestPoint)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_HitTestPointWalk(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        CBaseDoVector hits;
        CWalkPoint(true, d.points[i++ % d.points.size()], hits, kTolerance, false).VisitSpread(d.spread.Get());
        found += hits.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HitTestPointWalk)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_HitTestAfterMove(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t i = 0, found = 0;
    int step = 1000;
    for (auto _ : state) {
        // One of the objects at the middle of the stack.
        d.objects[d.objects.size() / 2 + i % 64]->Transform(Q2DLtGeneral(Q2DLtTranslate(step, 0)));
        step = -step;
        CBaseDoVector hits;
        CVHitTesterPoint(true, d.points[i++ % d.points.size()], hits, kTolerance, false).VisitSpread(d.spread.Get());
        found += hits.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HitTestAfterMove)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_MarqueeSmall(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const CPoint p = d.points[i++ % d.points.size()];
        CBaseDoVector hits;
        CVHitTesterRect(true, CRect(p.x, p.y, p.x + 720000, p.y + 720000), hits, false).VisitSpread(d.spread.Get());
        found += hits.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_MarqueeSmall)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

void BM_MarqueeEverything(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        CBaseDoVector hits;
        CVHitTesterRect(true, CRect(-1, -1, kSpread + 1, kSpread + 1), hits, false).VisitSpread(d.spread.Get());
        found = hits.size();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_MarqueeEverything)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// A 512-pixel tile at 100% (about 7 x 7 inches): the objects that meet it.
void BM_TileSearch(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const CPoint p = d.points[i++ % d.points.size()];
        std::vector<int> positions;
        d.spread->GetLayer(0)->FindObjectsNear(CRect(p.x, p.y, p.x + 512000, p.y + 512000), positions);
        found += positions.size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_TileSearch)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

// Building the index of a freshly read layer: the first query after loading.
void BM_IndexBuild(benchmark::State& state)
{
    Drawing& d = Shared(static_cast<int>(state.range(0)));
    CLayer* pLayer = d.spread->GetLayer(0);
    for (auto _ : state) {
        // Restacking the bottom object past the limit of mended edits sends
        // the index back to building itself.
        state.PauseTiming();
        for (int i = 0; i < 70; ++i)
            pLayer->MoveObject(pLayer->GetAt(0), 0 == i % 2 ? 1 : 0);
        state.ResumeTiming();
        std::vector<int> positions;
        pLayer->FindObjectsNear(CRect(0, 0, 1, 1), positions);
    }
}
BENCHMARK(BM_IndexBuild)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The drawing view's redraw of a drawing of 10,000 filled and stroked
// curves (some grouped) as the 512-pixel tiles covering a 2000 x 1500
// window (on one thread, then on four), and in the same run QPainter drawing
// the same paths with the same anti-aliasing, fills and strokes into an
// image of that size on one thread; then a 40-pixel scroll (the uncovered
// strip redrawn; QPainter's whole redraw beside it) and a point hit test.
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <BenchPairs.h>
#include <BlobDrawing.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kWidth = 2000, kHeight = 1500;

struct Setup : vn::bench::BlobDrawing {
    std::vector<QPainterPath> paths;

    Setup() : BlobDrawing("/tmp/vn-viewbench-XXXXXX", kObjects, kWidth, kHeight)
    {
        // The same paths in window pixels for QPainter.
        paths = PathsThrough(view->GetSpreadToDeviceTransform(0));
    }

    void Update()
    {
        QuarnGDI::CScreenRC& screen = view->GetScreen();
        screen.AttachBitmapDC();
        screen.UpdateInvalidRegions(view);
        screen.ReleaseBitmapDC();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

// The work texts: the same work beside QPainter on one thread.
constexpr const char* kRepeat = "repeat redraw of 10,000 blobs, one core";
constexpr const char* kThreaded = "redraw of 10,000 blobs, tiles on 4 threads (QPainter: one)";
constexpr const char* kScroll = "40-pixel scroll of 10,000 blobs (QPainter: whole redraw)";

// The view's redraw of every tile on the threads given (1: one thread).
void RedrawTiles(benchmark::State& state, int threads, const char* work)
{
    Setup& s = Shared();
    s.view->SetRenderThreads(threads);
    // A repeat redraw: the drawing has been drawn once at this zoom.
    s.view->InvalidateClient();
    s.Update();
    for (auto _ : state) {
        s.view->InvalidateClient();
        s.Update();
    }
    s.view->SetRenderThreads(1);
    vn::bench::Ours(state, work);
    state.counters["tiles"] = static_cast<double>(((kWidth + 511) / 512) * ((kHeight + 511) / 512));
    // What the objects keep of their outlines for the next redraw.
    state.counters["outlines_MB"] = static_cast<double>(QuarnGDI::CCurveCache::GetTotalBytes()) / (1 << 20);
}

void BM_ViewRedrawTiles(benchmark::State& state)
{
    RedrawTiles(state, 1, kRepeat);
}
BENCHMARK(BM_ViewRedrawTiles)->Unit(benchmark::kMillisecond);

// Threads are real time: the tiles' time is the caller's wait.
void BM_ViewRedrawTilesThreaded(benchmark::State& state)
{
    RedrawTiles(state, 4, kThreaded);
}
BENCHMARK(BM_ViewRedrawTilesThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void QPainterSamePaths(benchmark::State& state, const char* work)
{
    Setup& s = Shared();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double pixelsPerUnit = s.view->GetZoom() * Q2DScrollView32::GetScreenPixelsPerInch() / 72000.0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (size_t i = 0; i < s.paths.size(); ++i) {
            const COLORREF c = s.shapes[i].fill;
            painter.setBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            if (s.shapes[i].lineWidth > 0)
                painter.setPen(QPen(Qt::black, s.shapes[i].lineWidth * pixelsPerUnit));
            else
                painter.setPen(Qt::NoPen);
            painter.drawPath(s.paths[i]);
        }
    }
    vn::bench::Anchor(state, work, "QPainter");
}

void BM_QPainterSamePaths(benchmark::State& state)
{
    QPainterSamePaths(state, kRepeat);
}
BENCHMARK(BM_QPainterSamePaths)->Unit(benchmark::kMillisecond);

void BM_QPainterSamePathsForThreaded(benchmark::State& state)
{
    QPainterSamePaths(state, kThreaded);
}
BENCHMARK(BM_QPainterSamePathsForThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QPainterSamePathsForScroll(benchmark::State& state)
{
    QPainterSamePaths(state, kScroll);
}
BENCHMARK(BM_QPainterSamePathsForScroll)->Unit(benchmark::kMillisecond);

void BM_ViewScroll40(benchmark::State& state)
{
    Setup& s = Shared();
    s.view->InvalidateClient();
    s.Update();
    s.view->SetZoom(s.view->GetZoom() * 1.5);
    s.Update();
    int direction = 40;
    for (auto _ : state) {
        if (s.view->ScrollBy(0, direction).cy == 0) {
            direction = -direction;
            s.view->ScrollBy(0, direction);
        }
        s.Update();
    }
    s.view->ZoomToSpread(0);
    s.Update();
    vn::bench::Ours(state, kScroll);
}
BENCHMARK(BM_ViewScroll40)->Unit(benchmark::kMillisecond);

void BM_ViewHitTestPoint(benchmark::State& state)
{
    Setup& s = Shared();
    const CPoint window(kWidth / 2, kHeight / 2);
    const CPoint layout = s.view->WindowToLayout(window);
    size_t found = 0;
    for (auto _ : state) {
        CBaseDoVector hits;
        s.view->HitTestPoint(layout, false, hits);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_ViewHitTestPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The pattern fills (plasma, four corners, tiled picture) at 1024 x 1024,
// and a full page (A4 at 150 dpi) of the older renderer's per-tile work done
// once over the whole page: a star's coverage at 4 x 4 samples and a linear
// level map, beside QPainter filling the same star on an image of the same
// size with a linear gradient brush at half opacity.
#include "core/RefColour.h"
#include "view/raster/bitmaps/MemoryBitmap.h"
#include "view/raster/fills/WinDEFillFourColour.h"
#include "view/raster/fills/WinDEFillFractal.h"
#include "view/raster/levels/LevelPainters.h"
#include "view/raster/levels/PolygonFiller.h"
#include "view/raster/patterns/TiledBitmap.h"

#include <QuarnGDI/LtBitmap.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPatternSide = 1024;
constexpr int kPageW = 1240, kPageH = 1754;

void BM_FillPlasma(benchmark::State& state)
{
    WinDEFillFractal fill;
    fill.SetSeed(7);
    QuarnGDI::CLtBitmap bitmap(kPatternSide, kPatternSide, 32);
    for (auto _ : state) {
        fill.Render(&bitmap, false, false, false);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kPatternSide * kPatternSide);
}

void BM_FillFourColour(benchmark::State& state)
{
    WinDEFillFourColour fill;
    QuarnGDI::CLtBitmap bitmap(kPatternSide, kPatternSide, 32);
    for (auto _ : state) {
        fill.Render(&bitmap, false, false, false);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kPatternSide * kPatternSide);
}

void BM_TiledBitmap(benchmark::State& state)
{
    CMemoryBitmap picture;
    picture.Create(64, 48, 24, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(10, 200, 30));
    QuarnGDI::CLtBitmap bitmap(kPatternSide, kPatternSide, 32);
    for (auto _ : state) {
        RenderTiledBitmap(&bitmap, &picture, CPoint(100, 100), CPoint(140, 110), CPoint(95, 70), true);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kPatternSide * kPatternSide);
}

std::vector<POINT> Star()
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
        const double r = i % 2 ? kPageW * 0.2 : kPageW * 0.5;
        points.push_back({ LONG(kPageW / 2 + r * std::cos(a)), LONG(kPageH / 2 + r * std::sin(a)) });
    }
    return points;
}

void BM_PageCoverageAndLevels(benchmark::State& state)
{
    const std::vector<POINT> star = Star();
    const int counts[1] = { int(star.size()) };
    const int levels[2] = { 255, 60 }, positions[2] = { 0, 100 };
    CMemoryBitmap coverage, opacity;
    coverage.Create(kPageW, kPageH, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0);
    opacity.Create(kPageW, kPageH, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0);
    for (auto _ : state) {
        FillPolygons(&coverage, star.data(), counts, 1, nullptr, 4);
        PaintLinearLevels(&opacity, CPoint(0, 0), CPoint(kPageW, kPageH), levels, positions, 2);
        benchmark::DoNotOptimize(coverage.GetBits());
        benchmark::DoNotOptimize(opacity.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kPageW * kPageH);
}

void BM_QPainterPageGradientStar(benchmark::State& state)
{
    const std::vector<POINT> star = Star();
    QPolygonF polygon;
    for (const POINT& p : star)
        polygon << QPointF(p.x, p.y);
    QImage image(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, kPageW, kPageH);
    gradient.setColorAt(0, QColor(230, 30, 40));
    gradient.setColorAt(1, QColor(30, 60, 200));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPolygon(polygon);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kPageW * kPageH);
}

} // namespace

BENCHMARK(BM_FillPlasma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFourColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCoverageAndLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPageGradientStar)->Unit(benchmark::kMillisecond);

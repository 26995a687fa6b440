// The pattern fills (plasma, four corners, tiled picture) at 1024 x 1024,
// and a full page (A4 at 150 dpi) of the older renderer's per-tile work done
// once over the whole page: a star's coverage at 4 x 4 samples and a linear
// level map, beside QPainter filling the same star on an image of the same
// size with a linear gradient brush at half opacity; and one 512 x 512 tile
// of the style renderer (a gradient-filled star under a gradient
// transparency, through its maps) beside QPainter filling the same star.
#include "model/bitmaps/MemoryBitmap.h"
#include "model/colour/RefColour.h"
#include "model/draw/LevelPainters.h"
#include "model/draw/PolygonFiller.h"
#include "model/draw/StylePolygon.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/patterns/TiledBitmap.h"
#include "model/transparency/WinDETransLinear.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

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
constexpr int kTileSide = 512;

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

// A five-pointed star centred in a width x height area.
std::vector<POINT> Star(int width, int height)
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
        const double r = i % 2 ? width * 0.2 : width * 0.5;
        points.push_back({ LONG(width / 2 + r * std::cos(a)), LONG(height / 2 + r * std::sin(a)) });
    }
    return points;
}

// QPainter filling the star over an image of its area with a linear
// gradient brush at half opacity.
void PainterGradientStar(benchmark::State& state, int width, int height)
{
    QPolygonF polygon;
    for (const POINT& p : Star(width, height))
        polygon << QPointF(p.x, p.y);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, width, height);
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
    state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_PageCoverageAndLevels(benchmark::State& state)
{
    const std::vector<POINT> star = Star(kPageW, kPageH);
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
    PainterGradientStar(state, kPageW, kPageH);
}

// One tile of the style renderer: the star filled with a linear gradient
// under a linear transparency through the coverage, opacity and colour maps.
void BM_StyleTileGradientStar(benchmark::State& state)
{
    const std::vector<POINT> star = Star(kTileSide, kTileSide);
    const int count = int(star.size());
    WinDEFillLinear fill;
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(230, 30, 40), nullptr), 0);
    fill.AddStop(CRefColour(RGB(30, 60, 200), nullptr), 100);
    fill.SetPoints(CPoint(0, 0), CPoint(kTileSide, kTileSide), CPoint());
    WinDETransLinear trans;
    trans.SetPoints(CPoint(0, 0), CPoint(kTileSide, 0), CPoint());
    QuarnGDI::CLtBitmap tile(kTileSide, kTileSide, 32);
    CStyleRenderTarget target;
    CRect whole(0, 0, kTileSide, kTileSide);
    target.clipRects.Add(whole);
    target.bitmap = &tile;
    target.fill = &fill;
    target.transparency = &trans;
    for (auto _ : state) {
        RenderStylePolygon(target, star.data(), &count, 1);
        benchmark::DoNotOptimize(tile.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kTileSide * kTileSide);
}

void BM_QPainterTileGradientStar(benchmark::State& state)
{
    PainterGradientStar(state, kTileSide, kTileSide);
}

} // namespace

BENCHMARK(BM_FillPlasma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFourColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCoverageAndLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPageGradientStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleTileGradientStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterTileGradientStar)->Unit(benchmark::kMillisecond);

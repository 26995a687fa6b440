// One 512 x 512 tile of the style renderer: a star filled with a linear
// gradient under a linear transparency, painted through the coverage,
// opacity and colour maps and composited; beside QPainter filling the same
// star with a linear gradient brush at half opacity. Also the three-colour
// and blend fill evaluators at 1024 x 1024. Pixels per second as items.
#include "core/RefColour.h"
#include "core/StylePolygon.h"
#include "view/raster/fills/WinDEFillBlend.h"
#include "view/raster/fills/WinDEFillLinear.h"
#include "view/raster/fills/WinDEFillRadial.h"
#include "view/raster/fills/WinDEFillThreeColour.h"
#include "view/raster/maps/FillMap.h"
#include "view/raster/trans/WinDETransLinear.h"

#include <Q2DLtGeneral.h>
#include <QuarnGDI/LtBitmap.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times the painting of one star-shaped polygon into a tile, by RenderStylePolygon and by
// QPainter, and of two fills over a larger square. Both star benchmarks take their outline from
// TileStar and their colours from the same two end stops, so the shape and the diagonal gradient
// match. Fills, bitmaps and the render target are prepared once, outside the timed loops.
constexpr int kTileSide = 512, kFillSide = 1024;

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, starting straight
// up because y grows downwards. Corner 0 is (256, 10) and corner 1 is (316, 173) after truncation.
// The outer radius, 245.76, is below the half side of 256, so the star stays inside the tile.
std::vector<POINT> TileStar()
{
    std::vector<POINT> points;
    for (int i = 0; i < 10; ++i) {
        const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
        const double r = i % 2 ? kTileSide * 0.2 : kTileSide * 0.48;
        points.push_back({ LONG(kTileSide / 2 + r * std::cos(a)), LONG(kTileSide / 2 + r * std::sin(a)) });
    }
    return points;
}

void BM_StyleTileGradientStar(benchmark::State& state)
{
    const std::vector<POINT> star = TileStar();
    const int count = int(star.size());
    WinDEFillLinear fill;
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(230, 30, 40), nullptr), 0);
    fill.AddStop(CRefColour(RGB(30, 60, 200), nullptr), 100);
    fill.SetPoints(CPoint(0, 0), CPoint(kTileSide, kTileSide), CPoint());
    WinDETransLinear trans;
    // Transparency runs left to right while the colour runs corner to corner, so the two maps vary
    // in different directions.
    trans.SetPoints(CPoint(0, 0), CPoint(kTileSide, 0), CPoint());
    QuarnGDI::CLtBitmap tile(kTileSide, kTileSide, 32);
    CStyleRenderTarget target;
    CRect whole(0, 0, kTileSide, kTileSide);
    target.clipRects.Add(whole);
    // The target keeps plain pointers, so the tile, fill and transparency must outlive the loop.
    target.bitmap = &tile;
    target.fill = &fill;
    target.transparency = &trans;
    for (auto _ : state) {
        // The corner counts are passed as an array, here with a single entry for a single polygon.
        RenderStylePolygon(target, star.data(), &count, 1);
        benchmark::DoNotOptimize(tile.GetBits());
    }
    // Counts all 262,144 pixels of the tile, not just those under the star, as the QPainter case
    // does.
    state.SetItemsProcessed(state.iterations() * kTileSide * kTileSide);
}

void BM_QPainterTileGradientStar(benchmark::State& state)
{
    QPolygonF polygon;
    for (const POINT& p : TileStar())
        polygon << QPointF(p.x, p.y);
    QImage image(kTileSide, kTileSide, QImage::Format_ARGB32_Premultiplied);
    // Blending reads the pixels already there, so they need a defined start. It is done once and
    // not timed; later passes paint over earlier ones, taking a channel from 255 towards 30
    // through about 142 and 86.
    image.fill(Qt::white);
    QLinearGradient gradient(0, 0, kTileSide, kTileSide);
    gradient.setColorAt(0, QColor(230, 30, 40));
    gradient.setColorAt(1, QColor(30, 60, 200));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.5);
        // Without this the default pen would also stroke the outline and add to the time.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPolygon(polygon);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kTileSide * kTileSide);
}

void RunFill(benchmark::State& state, WinDEFill& fill)
{
    QuarnGDI::CLtBitmap bitmap(kFillSide, kFillSide, 32);
    for (auto _ : state) {
        fill.Render(&bitmap, false, false, false);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kFillSide * kFillSide);
}

void BM_FillThreeColour(benchmark::State& state)
{
    WinDEFillThreeColour fill;
    RunFill(state, fill);
}

// A blend has no preview of its own: its rate is the fill map's, both parts
// painted and mixed.
void BM_FillBlend(benchmark::State& state)
{
    WinDEFillLinear first;
    WinDEFillRadial second;
    WinDEFillBlend fill(first, second, 40);
    const Q2DLtGeneral identity(1, 0, 0, 0, 1, 0);
    QuarnGDI::CLtBitmap bitmap(kFillSide, kFillSide, 32);
    for (auto _ : state) {
        // Painted through the map rather than Render, so RunFill cannot serve here.
        FillMap::Paint(bitmap, fill, identity);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kFillSide * kFillSide);
}

} // namespace

BENCHMARK(BM_StyleTileGradientStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterTileGradientStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillThreeColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend)->Unit(benchmark::kMillisecond);

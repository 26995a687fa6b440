// Fill rates of the older fill evaluators painting a whole 1024 x 1024
// bitmap, beside QPainter filling an image of the same size with its
// linear, radial and conical gradients, and a 4 x 4 gradient mesh scanned
// at that size. Pixels per second are reported as items.
#include "model/colour/RefColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/draw/FillMap.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/ScanMesh.h"

#include <Q2DLtGeneral.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Measures how fast each fill evaluator, and QPainter beside it, covers one full square bitmap.
// The registrations at the end pick the cases. Evaluators that take stops are built by BM_Fill,
// coloured by ThreeStops and timed in Run, while the Qt gradients get the same colours from Stops
// and are timed in RunPainter. The blend and the mesh are not painted through Render, so they
// carry timing loops of their own. Bitmaps and fills are set up before the loops, which leaves
// only painting in the measured time.
constexpr int kSide = 1024;

// Positions run from 0 to 100 here but from 0 to 1 in Stops, so 45 pairs with 0.45. Change both
// together, or the evaluators and QPainter no longer paint the same gradient.
template <class Fill>
void ThreeStops(Fill& fill)
{
    // Clears whatever stops the constructor left, so that exactly three remain.
    fill.RemoveAllStops();
    fill.AddStop(CRefColour(RGB(230, 30, 40), nullptr), 0);
    fill.AddStop(CRefColour(RGB(250, 220, 40), nullptr), 45);
    fill.AddStop(CRefColour(RGB(30, 60, 200), nullptr), 100);
}

void Run(benchmark::State& state, WinDEFill& fill)
{
    QuarnGDI::CLtBitmap bitmap(kSide, kSide, 32);
    for (auto _ : state) {
        fill.Render(&bitmap, false, false, false);
        // Makes the pixels count as used, so the compiler cannot drop the painting as dead work.
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    // One item per pixel, 1,048,576 per iteration. The 64-bit iteration count comes first, so the
    // product is 64-bit throughout; 2048 iterations already reach 2^31.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

template <class Fill>
void BM_Fill(benchmark::State& state)
{
    Fill fill;
    ThreeStops(fill);
    Run(state, fill);
}

// Keeps the stops the fill is constructed with, whereas BM_Fill<WinDEFillRadial> replaces them
// with three; the two rates show what the stops cost.
void BM_FillRadialTwoStops(benchmark::State& state)
{
    WinDEFillRadial fill;
    Run(state, fill);
}

void BM_FillSolid(benchmark::State& state)
{
    WinDEFillSolid fill(CRefColour(RGB(40, 150, 90), nullptr));
    Run(state, fill);
}

void BM_FillThreeColour(benchmark::State& state)
{
    WinDEFillThreeColour fill;
    Run(state, fill);
}

// A blend has no preview of its own: its rate is the fill map's, both parts
// painted and mixed.
void BM_FillBlend(benchmark::State& state)
{
    WinDEFillLinear first;
    WinDEFillRadial second;
    WinDEFillBlend fill(first, second, 40);
    // Two rows of three, (1, 0, 0) and (0, 1, 0): no scaling, turning or shift.
    const Q2DLtGeneral identity(1, 0, 0, 0, 1, 0);
    QuarnGDI::CLtBitmap bitmap(kSide, kSide, 32);
    for (auto _ : state) {
        FillMap::Paint(bitmap, fill, identity);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_FillColourCurveLinear(benchmark::State& state)
{
    WinDEFillColourCurveLinear fill;
    Run(state, fill);
}

void Stops(QGradient& gradient)
{
    gradient.setColorAt(0, QColor(230, 30, 40));
    gradient.setColorAt(0.45, QColor(250, 220, 40));
    gradient.setColorAt(1, QColor(30, 60, 200));
}

// Taking the base class loses nothing, since QGradient itself holds the type and geometry that
// QBrush copies.
void RunPainter(benchmark::State& state, const QGradient& gradient)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        // Source mode overwrites the pixels instead of blending, so the image needs no clearing
        // before or between passes.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), QBrush(gradient));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_QPainterLinear(benchmark::State& state)
{
    QLinearGradient gradient(0, kSide / 2, kSide, kSide / 2);
    Stops(gradient);
    RunPainter(state, gradient);
}

void BM_QPainterRadial(benchmark::State& state)
{
    // The radius of 512 reaches the middle of each side. The corners lie about 724 from the centre
    // and are padded with the last colour.
    QRadialGradient gradient(kSide / 2, kSide / 2, kSide / 2);
    Stops(gradient);
    RunPainter(state, gradient);
}

void BM_QPainterConical(benchmark::State& state)
{
    QConicalGradient gradient(kSide / 2, kSide / 2, 0);
    Stops(gradient);
    RunPainter(state, gradient);
}

class BenchMesh : public CScanMesh
{
public:
    int GetSamplesDimension() const override { return 3; }
    double GetJunctionValue(const CMesh_Node* node, int channel) const override
    {
        // Channel 0 is the lowest byte: 0x3B1F67 gives 103, 31 and 59 for channels 0, 1 and 2.
        return (node->m_value >> (8 * channel)) & 0xFF;
    }
};

void BM_Mesh4x4(benchmark::State& state)
{
    BenchMesh mesh;
    mesh.Create(4, 4);
    mesh.SetInterpolation(state.range(0));
    int n = 0;
    // Walks down the first column and along each row until the links run out, with n counting on
    // across rows. The unsigned product may wrap harmlessly, and the mask keeps three bytes: n = 5
    // gives 0x1279D03, stored as 0x279D03.
    for (CMesh_Node* row = mesh.GetNet().GetFirst(); row; row = row->NextJunction(MESH_SOUTH))
        for (CMesh_Node* node = row; node; node = node->NextJunction(MESH_EAST), ++n)
            node->m_value = LONG((n * 0x3B1F67u) & 0xFFFFFF);
    // Bent inner edges, so the patches are cut by flatness.
    mesh.GetNet().GetFirst()->NextJunction(MESH_SOUTH)->GetLink(MESH_EAST)->m_y += 0.05;
    QuarnGDI::CLtBitmap bitmap(kSide, kSide, 32);
    for (auto _ : state) {
        mesh.Draw(&bitmap, CRect(0, 0, kSide, kSide));
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

} // namespace

BENCHMARK(BM_FillSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<WinDEFillLinear>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRadialTwoStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<WinDEFillRadial>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterRadial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<WinDEFillEllipse>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<WinDEFillConical>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterConical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill<WinDEFillSquare>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillColourCurveLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillThreeColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend)->Unit(benchmark::kMillisecond);
// Each Arg is a separate run, and its value arrives as state.range(0) for SetInterpolation.
BENCHMARK(BM_Mesh4x4)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

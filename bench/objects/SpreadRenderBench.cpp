// 10,000 filled and stroked curves on three layers drawn into a 2000 x 2000
// bitmap three ways: the spread's object tree, the rendering library's
// stack directly with the same fills and lines, and plain QPainter.
#include "model/document/Spread.h"
#include "model/objects/PolyCurveDo.h"
#include "model/settings/Preferences.h"

#include <Q2DCurve.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Draws one fixed set of triangles by three routes, so that the times differ by route and not by
// content. Shapes() makes the set once; CurveOf() turns a shape into a curve for the first two
// routes, while the QPainter route builds its own paths from the same corners. Each route spreads
// the shapes over three layers by index modulo 3 and draws layer after layer, which keeps the
// stacking order the same. Creating and clearing the bitmap is part of each timed round.
constexpr int kCurves = 10000;
constexpr int kPixels = 2000;
constexpr int kSheet = 2000000;  // document units: 1000 units a pixel

struct Shape {
    CPoint a, b, c;
    COLORREF fill;
    COLORREF line;
};

// The list is built on the first call and shared from then on. The fixed seed gives the same
// sequence of random numbers in each run.
const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = [] {
        std::mt19937 random(7);
        // Origins stop 60000 short of the sheet's edge and no corner lies more than 60000 from its
        // origin, so the shapes stay on the sheet: at most 1940000 + 60000 = 2000000. In pixels
        // the offsets reach from under 2 to 60.
        std::uniform_int_distribution<int> place(0, kSheet - 60000), size(5000, 60000), colour(0, 255);
        std::vector<Shape> result;
        for (int i = 0; i < kCurves; ++i) {
            const CPoint origin(place(random), place(random));
            result.push_back({ origin, origin + CSize(size(random), size(random) / 3),
                               origin + CSize(size(random) / 2, size(random)),
                               RGB(colour(random), colour(random), colour(random)), RGB(0, 0, colour(random)) });
        }
        return result;
    }();
    return shapes;
}

Q2DCurve CurveOf(const Shape& shape)
{
    Q2DCurve curve;
    curve.StartCurve(shape.a);
    curve.AddLine(shape.b);
    curve.AddLine(shape.c);
    curve.AddClose();
    return curve;
}

// In document units, so 1.5 pixels at 1000 units a pixel.
constexpr double kLineWidth = 1500;

Kernel::CPtr<CSpread> MakeSpread()
{
    CPreferences::Layers().SetViewAllLayers(TRUE);
    Kernel::CPtr<CSpread> spread = new CSpread;
    spread->AddPage(new CPage(CRect(0, 0, kSheet, kSheet)));
    spread->AddLayer(new CLayer(L"Second"));
    spread->AddLayer(new CLayer(L"Third"));
    const std::vector<Shape>& shapes = Shapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(CurveOf(shapes[i]));
        object->SetFill(QuarnGDI::CFillSolid(shapes[i].fill), false, true);
        object->SetLineStyle(QuarnGDI::CLineStyle(kLineWidth), QuarnGDI::CLineStyle::MaskAll);
        object->SetLineFill(QuarnGDI::CFillSolid(shapes[i].line));
        // Shapes 0, 1 and 2 go to layers 0, 1 and 2, shape 3 to layer 0 again. The other two
        // routes step through the indexes by 3 to match this, so a change here must be made there
        // too.
        spread->GetLayer(static_cast<int>(i % 3))->Add(object.Get());
    }
    return spread;
}

void ThroughTheObjectTree(benchmark::State& state)
{
    // Built before the loop, so making the objects is not timed, only drawing them.
    Kernel::CPtr<CSpread> spread = MakeSpread();
    const CRect sheet(0, 0, kSheet, kSheet);
    for (auto _ : state) {
        QuarnGDI::CBitmapRC target;
        target.Create(kPixels, kPixels, &sheet);
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        spread->Render(stack, CSpread::DrawFlagLayers);
        benchmark::DoNotOptimize(target.GetPixel(1000, 1000));
    }
}
BENCHMARK(ThroughTheObjectTree)->Unit(benchmark::kMillisecond);

void ThroughTheRenderingLibrary(benchmark::State& state)
{
    const CRect sheet(0, 0, kSheet, kSheet);
    std::vector<Q2DCurve> curves;
    // Converted ahead of the loop, as the spread's objects also hold their curves before timing
    // starts.
    for (const Shape& shape : Shapes())
        curves.push_back(CurveOf(shape));
    const QuarnGDI::CLineStyle style(kLineWidth);
    for (auto _ : state) {
        QuarnGDI::CBitmapRC target;
        target.Create(kPixels, kPixels, &sheet);
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        // Layer by layer, as the spread draws them.
        for (int layer = 0; layer < 3; ++layer)
            for (size_t i = layer; i < curves.size(); i += 3) {
                // The stack is handed the addresses of these locals, so both must be popped before
                // the round of the inner loop ends and destroys them. The pops run in the reverse
                // order of the pushes.
                const QuarnGDI::CFillSolid fill(Shapes()[i].fill), line(Shapes()[i].line);
                stack.PushBrush(&fill, nullptr);
                stack.PushPen(&line, nullptr, &style);
                stack.DrawCurve(curves[i]);
                stack.PopPen();
                stack.PopBrush();
            }
        benchmark::DoNotOptimize(target.GetPixel(1000, 1000));
    }
}
BENCHMARK(ThroughTheRenderingLibrary)->Unit(benchmark::kMillisecond);

void WithPlainQPainter(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale is 2000 / 2000000 = 0.001, so the shapes and the pen width can be given in
        // document units: a width of 1500 becomes 1.5 pixels.
        painter.scale(double(kPixels) / kSheet, double(kPixels) / kSheet);
        for (int layer = 0; layer < 3; ++layer)
            for (size_t i = layer; i < Shapes().size(); i += 3) {
                const Shape& shape = Shapes()[i];
                // Unlike the curves of the other two routes, the path is built inside the timed
                // loop.
                QPainterPath path;
                path.moveTo(shape.a.x, shape.a.y);
                path.lineTo(shape.b.x, shape.b.y);
                path.lineTo(shape.c.x, shape.c.y);
                path.closeSubpath();
                painter.setBrush(QColor(GetRValue(shape.fill), GetGValue(shape.fill), GetBValue(shape.fill)));
                painter.setPen(QPen(QColor(GetRValue(shape.line), GetGValue(shape.line), GetBValue(shape.line)), kLineWidth));
                painter.drawPath(path);
            }
        // Ends the painting before the image is read.
        painter.end();
        benchmark::DoNotOptimize(image.pixel(1000, 1000));
    }
}
BENCHMARK(WithPlainQPainter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

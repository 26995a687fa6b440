// The horizontal ruler of a view 1600 pixels wide repainted on each scroll
// step of 7 pixels, in inches at 12, 96 and 768 pixels to the inch (12.5 %,
// 100 % and 800 %): the program's ruler painting into a memory device, and
// QPainter drawing the same ticks (the ruler's own choice of steps) and
// labels into an image of the same size. Then the pointer's mark moving 3
// pixels along it: the ruler painted over the old and the new mark only (as
// the window's paint after a mouse move), beside QPainter drawing the ruler
// clipped to the same pixels.
#include "view/RulerMan.h"

#include <Q2DLtGeneral.h>
#include <afxdc.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1600, kHeight = RulerMan::kThickness, kBand = RulerMan::kBand, kInches = 1;
constexpr double kLayoutPerInch = 72000.0;

std::string Work(double pixelsPerInch)
{
    return "repaint a 1600-pixel ruler on a scroll step at " + std::to_string(static_cast<int>(pixelsPerInch)) +
           " pixels per inch";
}

std::string MarkWork(double pixelsPerInch)
{
    return "move the mouse mark 3 pixels along a 1600-pixel ruler at " +
           std::to_string(static_cast<int>(pixelsPerInch)) + " pixels per inch";
}

// The pixels a mark moving 3 pixels repaints at a step: the old and the new
// mark, widened by 2 at right and bottom as the back buffer widens a paint.
CRect MarkClip(int step)
{
    const int at = 3 * (step % 500);
    return CRect(at, 1, at + 3 + 1 + 2, RulerMan::kBand + 2);
}

void Ours(benchmark::State& state)
{
    const double perInch = static_cast<double>(state.range(0));
    RulerMan rulers(0);
    rulers.SetUnit(kLayoutPerInch, kInches);
    rulers.SetPageExtent(0, 0, 612000, 792000);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    const double scale = perInch / kLayoutPerInch;
    int step = 0;
    for (auto _ : state) {
        // Scrolling to the right over ten screens of the drawing, again and again.
        const double scroll = -7.0 * (step++ % 2000);
        rulers.SetTransforms(Q2DLtGeneral(scale, 0, 100 + scroll, 0, scale, 100));
        rulers.PaintRuler(dc, CRect(0, 0, kWidth, kHeight), true);
    }
    dc.SelectObject(pOld);
    vn::bench::Ours(state, Work(perInch));
}

void OursMark(benchmark::State& state)
{
    const double perInch = static_cast<double>(state.range(0));
    RulerMan rulers(0);
    rulers.SetUnit(kLayoutPerInch, kInches);
    rulers.SetPageExtent(0, 0, 612000, 792000);
    const double scale = perInch / kLayoutPerInch;
    rulers.SetTransforms(Q2DLtGeneral(scale, 0, 100 - 700.5, 0, scale, 100));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    int step = 0;
    for (auto _ : state) {
        const CRect clip = MarkClip(step++);
        rulers.SetCursorPosition(CPoint(clip.left + 3, 0));
        CRgn region;
        region.CreateRectRgnIndirect(&clip);
        dc.SelectClipRgn(&region);
        rulers.PaintRuler(dc, CRect(0, 0, kWidth, kHeight), true);
        dc.SelectClipRgn(nullptr);
    }
    dc.SelectObject(pOld);
    vn::bench::Ours(state, MarkWork(perInch));
}

// The ruler's ticks and labels as QPainter draws them, scrolled; clipped
// to the mark's pixels at a mark step, else whole.
void AnchorPaint(benchmark::State& state, bool mark)
{
    const double perInch = static_cast<double>(state.range(0));
    const RulerMan::Ticks ticks = RulerMan::ComputeTicks(kInches, perInch, 2);
    const std::vector<int> lengths = RulerMan::StepTicks(ticks);
    const int finest = static_cast<int>(lengths.size());
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QFont font("Arial");
    font.setPixelSize(10);
    int scrollStep = 0;
    for (auto _ : state) {
        const int at = scrollStep++;
        const double scroll = mark ? -700.5 : -7.0 * (at % 2000);
        QPainter painter(&image);
        if (mark) {
            const CRect clip = MarkClip(at);
            painter.setClipRect(clip.left, clip.top, clip.Width(), clip.Height());
        }
        painter.fillRect(image.rect(), QColor(212, 208, 200));
        const double origin = 100 + scroll;
        painter.fillRect(QRectF(origin, 0, 8.5 * perInch, kBand), QColor(233, 231, 227));
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(1, kBand - 1, kWidth, kBand - 1);
        painter.setPen(Qt::white);
        painter.drawLine(1, kBand, kWidth, kBand);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double step = ticks.major * perInch;
        const double first = std::floor(-origin / step) * step;
        for (double at = first; origin + at < kWidth + step; at += step) {
            const double x = origin + at;
            for (int k = 0; k < finest; ++k) {
                const int px = static_cast<int>(std::lround(x + k * step / finest));
                if (lengths[static_cast<size_t>(k)] > 0 && px >= 0 && px < kWidth)
                    painter.drawLine(px, kBand - lengths[static_cast<size_t>(k)], px, kBand - 1);
            }
            const QString label = QString::number(std::llabs(std::llround(at / perInch)));
            painter.drawText(QPointF(x - 3, 10), label);
        }
        if (mark) {
            const CRect clip = MarkClip(at);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(clip.left + 3, 2, 1, kBand - 2, Qt::white);
        }
    }
    vn::bench::Anchor(state, mark ? MarkWork(perInch) : Work(perInch), "QPainter");
}

void Anchor(benchmark::State& state)
{
    AnchorPaint(state, false);
}

void AnchorMark(benchmark::State& state)
{
    AnchorPaint(state, true);
}

} // namespace

BENCHMARK(Ours)->Arg(12)->Arg(96)->Arg(768)->Unit(benchmark::kMicrosecond);
BENCHMARK(Anchor)->Arg(12)->Arg(96)->Arg(768)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursMark)->Arg(12)->Arg(96)->Arg(768)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnchorMark)->Arg(12)->Arg(96)->Arg(768)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    {
        // The window layer's application object, before any painting.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.GetTextExtent(CString(L"0"));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

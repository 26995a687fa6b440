// The procedural sources drawing 1920 x 1080 frames, each beside QPainter doing
// the same drawing on an image of the same size in the same run: the solid
// colour, a QuickShape ellipse with a gradient at half opacity, and a title of
// 20 lines of 24-point Arial through the text renderer.
#include "BenchPairs.h"

#include "effects/SourceOp.h"
#include "effects/sources/ColourParams.h"
#include "effects/sources/QuickShapeParams.h"
#include "effects/sources/TextParams.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Story/Story.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>


using namespace QuarnAV;

namespace {

// Draws the same picture through a source operation and through QPainter, and reports the two as a
// pair under one work name. The source side fills a parameter set and hands it to a common loop
// that makes the operation and executes it; the QPainter side paints a new image in each
// iteration. What stays the same between frames, such as paths, strings and parameter values, is
// prepared before the loops. Qt's application object has to exist before the benchmarks run, so
// main creates it first.
constexpr LONG kWidth = 1920;
constexpr LONG kHeight = 1080;
constexpr int kLines = 20;

// Times a source whose parameters the caller has already filled in. The set must create a
// CSourceOp as its target, since the cast result is used unchecked.
void RunSource(benchmark::State& state, CSourceParams& set)
{
    set.SetDIBFormat(CDIBFormat(CSize(kWidth, kHeight)));
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CSourceOp*>(target.Get());
    CBitmapAllocator allocator;
    for (auto _ : state) {
        // Inside the loop, so each frame also pays for putting the parameters into the operation,
        // not just for drawing.
        set.SetIntoTarget(op);
        Kernel::CPtr<CVideoFrame> frame;
        op->Execute(frame, &allocator, CDIBFormat(), CRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(frame.Get());
    }
}

// Both halves of a pair pass the same constant, so their work names cannot drift apart.
const char* const kWorkColour = "colour source, 1920x1080";
const char* const kWorkShape = "QuickShape ellipse, gradient at half opacity, 1920x1080";
const char* const kWorkTitle = "title of 20 lines, 24-point Arial, 1920x1080";

void BM_ColourSource(benchmark::State& state)
{
    vn::bench::Ours(state, kWorkColour);
    Sources::CColourParams set;
    // Alpha 0xC0 is 192 and blue 0xFF is 255, the same colour as QColor(0, 0, 255, 192) on the
    // QPainter side.
    set.SetARGB(0xC00000FF);
    RunSource(state, set);
}

void BM_ColourQPainter(benchmark::State& state)
{
    vn::bench::Anchor(state, kWorkColour, "QPainter");
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        // A new QImage holds uninitialized pixels, so it is cleared first; that clearing is part
        // of the measured time.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Source mode stores the colour with its alpha as it is, instead of blending it over what
        // the image holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0, 0, 255, 192));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_QuickShapeSource(benchmark::State& state)
{
    vn::bench::Ours(state, kWorkShape);
    Sources::CQuickShapeParams set;
    set.SetType(1);
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    set.SetFill(&linear);
    // 128 of 255 is an opacity of about 0.502; the QPainter side uses the same fraction.
    QuarnGDI::CTransparencyFlat half(128);
    set.SetTrans(&half);
    RunSource(state, set);
}

void BM_QuickShapeQPainter(benchmark::State& state)
{
    vn::bench::Anchor(state, kWorkShape, "QPainter");
    // The same circle: the centred square of the frame.
    const QRectF square((kWidth - kHeight) / 2.0, 0, kHeight, kHeight);
    // The square runs from x = (1920 - 1080) / 2 = 420 to 1500, and the gradient spans just that
    // width, black at the left edge and white at the right.
    QLinearGradient gradient(square.left(), 0, square.right(), 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    QPainterPath path;
    path.addEllipse(square);
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(128 / 255.0);
        painter.fillPath(path, gradient);
        // Painting is finished before the image's bits are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

CString TitleText()
{
    CString text;
    for (int i = 0; i < kLines; ++i) {
        // The break goes before every line but the first, so 20 lines have 19 breaks and no empty
        // line follows the last.
        if (i)
            text += L"\r\n";
        text += L"Line of the rolling credits, number ";
        text += CString(std::to_wstring(i + 1).c_str());
    }
    return text;
}

void BM_TitleSource(benchmark::State& state)
{
    vn::bench::Ours(state, kWorkTitle);
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    // Font and size come from the story's default glyph attributes; nothing here sets them.
    column->GetStory()->Insert(0, TitleText(), column->GetStory()->GetDefaultGlyphAtts());
    Sources::CTextParams set;
    set.SetColumn(column);
    RunSource(state, set);
}

void BM_TitleQPainter(benchmark::State& state)
{
    vn::bench::Anchor(state, kWorkTitle, "QPainter");
    QFont font("Arial");
    // 24 points at 96 pixels an inch.
    font.setPixelSize(32);
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << QString("Line of the rolling credits, number %1").arg(i + 1);
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Measured in each iteration, so finding the line widths counts in the time as part of the
        // layout.
        const QFontMetrics metrics(font);
        // The baseline of the first line, since drawText places text at a point by its baseline.
        int y = 160;
        for (const QString& line : lines) {
            // Centres each line by its own width: one 500 pixels wide starts at x = 710.
            painter.drawText(QPointF((kWidth - metrics.horizontalAdvance(line)) / 2.0, y), line);
            y += metrics.lineSpacing();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

// Real time makes the library judge these by the wall clock, which also covers work done on other
// threads.
BENCHMARK(BM_ColourSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickShapeSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickShapeQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // QPainter's text needs the application's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after the platform is chosen, because Qt reads that variable while constructing the
    // application, and before any benchmark uses a font. The offscreen platform needs no display.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

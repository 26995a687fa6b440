// A story of 10,000 words composed into a frame 600 points wide and drawn
// into a bitmap through the rendering library, beside QTextLayout laying out
// the same words at the same width in the same face and QPainter drawing them;
// and the story, laid out once, redrawn as the screen draws text.
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextRuns.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Story/Column.h>
#include <Story/GlyphAtts.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kWords = 10000;
constexpr int kWidth = 600000;   // document units: 600 pixels at 1000 units a pixel
constexpr int kFontSize = 12000;
constexpr int kHeight = 9000000;
const char* const kWork = "lay out and draw a 10,000-word story";

std::wstring Words()
{
    static const wchar_t* const pool[] = { L"the", L"story", L"flows", L"into", L"a", L"frame", L"where", L"lines",
                                           L"wrap", L"at", L"blanks", L"and", L"glyphs", L"are", L"measured",
                                           L"once", L"then", L"drawn", L"from", L"their", L"outlines" };
    std::wstring text;
    std::uint32_t seed = 12345;
    for (int i = 0; i < kWords; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += pool[(seed >> 16) % (sizeof(pool) / sizeof(pool[0]))];
        text += (i % 120 == 119) ? L'\n' : L' ';
    }
    return text;
}

// The story in the benchmark's face and size, flowed into the sheet.
void FillFrame(CTextAtt& frame)
{
    frame.SetText(CString(Words().c_str()));
    Kernel::CPtr<Story::CGlyphAttsDelta> size(new Story::CGlyphAttsDelta);
    size->SetFace(L"DejaVu Sans");
    size->SetInt(Story::GlyphIntSize, kFontSize);
    frame.GetStory()->ApplyGlyphDelta(0, frame.GetStory()->GetClientGlyphCount() + 1, *size);
    frame.GetColumn(0)->SetFlowBox(CRect(0, 0, kWidth, kHeight));
}

void StoryIntoFrame(benchmark::State& state)
{
    CTextAtt frame(false);
    FillFrame(frame);
    const CRect sheet(0, 0, kWidth, kHeight);
    QuarnGDI::CBitmapRC target;
    target.Create(kWidth / 1000, kHeight / 1000, &sheet);
    int lines = 0;
    vn::bench::Ours(state, kWork);
    for (auto _ : state) {
        frame.Uncompose();
        frame.Compose();
        target.Clear(RGB(255, 255, 255));
        QuarnGDI::CRenderContextStack stack(&target);
        QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
        CPlainTextRenderer renderer(&stack, frame.GetTransform());
        renderer.VisitColumn(*frame.GetColumn(0));
        lines = frame.GetColumn(0)->GetLineCount();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(StoryIntoFrame)->Unit(benchmark::kMillisecond);

// The story laid out once and drawn again and again as the screen draws
// text: glyphs from the masks kept of them, over text already there (every
// pass after the first lands on its own ink, as overlapping texts do in a
// crowded drawing), the walk over the story's lines each time.
void StoryRedrawnOnTheScreen(benchmark::State& state)
{
    CTextAtt frame(false);
    FillFrame(frame);
    frame.Compose();
    const CRect sheet(0, 0, kWidth, kHeight);
    QuarnGDI::CBitmapRC target;
    target.Create(kWidth / 1000, kHeight / 1000, &sheet);
    target.SetTakesTinyShapes(true);
    target.Clear(RGB(255, 255, 255));
    // Upside down, as a drawing's text reaches the screen (its y runs up):
    // small upright text on a bitmap would be drawn as text instead.
    Q2DLtGeneral toSheet(frame.GetTransform());
    toSheet += Q2DLtGeneral(1, 0, 0, 0, -1, kHeight);
    for (auto _ : state) {
        QuarnGDI::CRenderContextStack stack(&target);
        QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
        CPlainTextRenderer renderer(&stack, toSheet);
        renderer.VisitColumn(*frame.GetColumn(0));
    }
    state.counters["glyphs"] = frame.GetStory()->GetClientGlyphCount();
    // The pixels the text took: that the story drew at all.
    int inked = 0;
    if (QuarnGDI::CLtBitmap* bitmap = target.GetBitmap())
        for (int y = 0; y < kHeight / 1000; ++y)
            for (int x = 0; x < kWidth / 1000; ++x)
                inked += *reinterpret_cast<const DWORD*>(bitmap->GetBits(CPoint(x, y))) != 0xFFFFFFFFu;
    state.counters["inked"] = inked;
}
BENCHMARK(StoryRedrawnOnTheScreen)->Unit(benchmark::kMillisecond);

void QtTextLayout(benchmark::State& state)
{
    const QString text = QString::fromStdWString(Words());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kFontSize / 1000);
    QImage image(kWidth / 1000, kHeight / 1000, QImage::Format_ARGB32_Premultiplied);
    int lines = 0;
    vn::bench::Anchor(state, kWork, "QTextLayout + QPainter");
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        double y = 0;
        lines = 0;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kWidth / 1000.0);
                line.setPosition(QPointF(0, y));
                y += line.height();
                ++lines;
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
        }
    }
    state.counters["lines"] = lines;
}
BENCHMARK(QtTextLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

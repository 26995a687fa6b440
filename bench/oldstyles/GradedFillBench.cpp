// A 2000 x 2000 octagon filled with an older linear graded fill of 200
// bands, as printing paints it (every band cut from the shape exactly and
// painted through the GDI layer into a 32-bit surface), beside QPainter
// filling the same polygon with a two-stop QLinearGradient into a QImage.
#include "model/draw/DrawContext.h"
#include "model/tables/oldstyles/GradedBands.h"
#include "model/tables/oldstyles/OldFillStyles.h"

#include <afxwin.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Fills the same octagon by two routes that share the corners, the two end colours and the side
// length, and report under the same work label. The first sets up a memory device context with a
// bitmap selected into it, then a fill and a shape, and times only the fill call. The second
// prepares its image, polygon and gradient ahead too, but starts and ends a painter in each round.
constexpr int kSide = 2000;
constexpr int kBands = 200;
const char* const kWork = "linear graded fill, 200 bands, of a 2000 x 2000 octagon";

const CPoint kCorners[] = { CPoint(600, 0),     CPoint(1400, 0),    CPoint(2000, 600), CPoint(2000, 1400),
                            CPoint(1400, 2000), CPoint(600, 2000),  CPoint(0, 1400),   CPoint(0, 600) };

void OursGradedFill(benchmark::State& state)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kSide;
    // A negative height makes the bitmap top-down, with the first row in memory at the top of the
    // picture.
    bmi.bmiHeader.biHeight = -kSide;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    CDC cdc;
    cdc.Attach(::CreateCompatibleDC(nullptr));
    void* pBits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(cdc.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // The previous bitmap is kept so that it can be selected back at the end: a bitmap should not
    // be deleted while a device context still holds it.
    HGDIOBJ old = ::SelectObject(cdc.GetSafeHdc(), bitmap);
    CDrawContext dc;
    dc.m_pDC = &cdc;
    dc.m_dwFlags = 1;  // printing: every band
    CFsLinear fill;
    fill.Reset(RGB(0, 60, 200));
    fill.SetInkColour(1, RGB(250, 210, 0));
    fill.SetBandCount(kBands);
    CArrayPolyPoint shape;
    CArrayPoint points;
    for (const CPoint& p : kCorners)
        points.Add(p);
    shape.AddPolygon(points);
    for (auto _ : state) {
        FillGradedPolyPolygon(dc, fill, shape, nullptr);
        benchmark::DoNotOptimize(pBits);
    }
    vn::bench::Ours(state, kWork);
    ::SelectObject(cdc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    cdc.DeleteDC();
}

void QtGradientFill(benchmark::State& state)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPolygonF polygon;
    for (const CPoint& p : kCorners)
        polygon << QPointF(p.x, p.y);
    // Runs straight down from (1000, 0) to (1000, 2000), so the colour changes with y alone; at y
    // = 1000 it is halfway, about (125, 135, 100).
    QLinearGradient gradient(QPointF(kSide / 2.0, 0), QPointF(kSide / 2.0, kSide));
    gradient.setColorAt(0, QColor(0, 60, 200));
    gradient.setColorAt(1, QColor(250, 210, 0));
    for (auto _ : state) {
        QPainter painter(&image);
        // Without this the default pen would add an outline to the timed work.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPolygon(polygon);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    vn::bench::Anchor(state, kWork, "QLinearGradient");
}

} // namespace

BENCHMARK(OursGradedFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QtGradientFill)->Unit(benchmark::kMillisecond)->UseRealTime();

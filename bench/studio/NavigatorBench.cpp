// The Navigator pane's thumbnail of a drawing of 10,000 filled and stroked
// curves (some grouped), drawn again after each 40-pixel scroll of a zoomed
// view (the scroll invalidates it; the rebuild maps the visible area and
// renders the spread), and in the same run QPainter drawing the same paths
// with anti-aliasing, fills and strokes into an image of the thumbnail's size.
#include "studio/panes/NavigatorCtrl.h"
#include "view/VectrineView.h"

#include <Q2DDblSize.h>
#include <BenchPairs.h>
#include <BlobDrawing.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 10000;
// The thumbnail of a Navigator pane of the studio's preferred size.
constexpr int kThumbWidth = 242, kThumbHeight = 214;
constexpr int kWidth = 2000, kHeight = 1500;

struct Setup : vn::bench::BlobDrawing {
    std::vector<QPainterPath> paths;
    CNavigatorCtrl navigator;

    Setup() : BlobDrawing("/tmp/vn-navbench-XXXXXX", kObjects, kWidth, kHeight)
    {
        navigator.Create(CRect(0, 0, kThumbWidth, kThumbHeight), frame, 116);
        navigator.SetDocView(doc.get(), view);
        navigator.RebuildThumbnail();
        view->SetZoom(view->GetZoom() * 4);
        navigator.RebuildThumbnail();

        // The same paths in the thumbnail's pixels for QPainter.
        paths = PathsThrough(navigator.GetSpreadToControl());
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

constexpr const char* kWork = "Navigator thumbnail of 10,000 blobs after a scroll, one core";

void BM_NavigatorThumbnailAfterScroll(benchmark::State& state)
{
    Setup& s = Shared();
    int direction = 40;
    for (auto _ : state) {
        if (s.view->ScrollBy(0, direction).cy == 0) {
            direction = -direction;
            s.view->ScrollBy(0, direction);
        }
        s.navigator.Invalidate();
        s.navigator.RebuildThumbnail();
    }
    vn::bench::Ours(state, kWork);
}
BENCHMARK(BM_NavigatorThumbnailAfterScroll)->Unit(benchmark::kMillisecond);

void BM_QPainterThumbnailSamePaths(benchmark::State& state)
{
    Setup& s = Shared();
    QImage image(kThumbWidth, kThumbHeight, QImage::Format_ARGB32_Premultiplied);
    const Q2DLtGeneral& toThumb = s.navigator.GetSpreadToControl();
    Q2DDblSize unit(1, 0);
    toThumb.ApplyTo(unit);
    const double pixelsPerUnit = std::abs(unit.cx);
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
    vn::bench::Anchor(state, kWork, "QPainter");
}
BENCHMARK(BM_QPainterThumbnailSamePaths)->Unit(benchmark::kMillisecond);

} // namespace

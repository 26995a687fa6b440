// The drawing view's redraw of a drawing of 10,000 filled and stroked
// curves (some grouped) as the 512-pixel tiles covering a 2000 x 1500
// window (on one thread, then on four), and in the same run QPainter drawing
// the same paths with the same anti-aliasing, fills and strokes into an
// image of that size on one thread; then a 40-pixel scroll (the uncovered
// strip redrawn; QPainter's whole redraw beside it) and a point hit test.
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/settings/RegistryKey.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <afxpriv.h>
#include <BenchPairs.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kObjects = 10000;
constexpr int kWidth = 2000, kHeight = 1500;
// The spread: 20 x 15 inches.
constexpr int kSpreadWidth = 20 * 72000, kSpreadHeight = 15 * 72000;

struct Shape {
    Q2DCurve curve;
    COLORREF fill;
    double lineWidth;
};

struct Setup {
    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
    std::vector<Shape> shapes;
    std::vector<QPainterPath> paths;

    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        char home[] = "/tmp/vn-viewbench-XXXXXX";
        const std::string folder = mkdtemp(home);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");

        doc = std::make_unique<CVectrineDoc>();
        doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kSpreadWidth, kSpreadHeight));
        doc->SetDocModel(model);
        CSpread* spread = doc->GetSpread(0);
        const CRect page = spread->GetBounds();

        std::mt19937 random(7);
        std::uniform_int_distribution<int> x(page.left, page.right - 60000), y(page.top, page.bottom - 60000);
        std::uniform_int_distribution<int> size(6000, 60000), colour(0, 0xFFFFFF);
        for (int i = 0; i < kObjects; ++i) {
            const int left = x(random), top = y(random), w = size(random), h = size(random);
            Shape shape;
            shape.curve.StartCurve(CPoint(left, top + h / 2));
            shape.curve.AddCubic(CPoint(left, top), CPoint(left + w, top), CPoint(left + w, top + h / 2));
            shape.curve.AddLine(CPoint(left + w / 2, top + h));
            shape.curve.AddClose();
            shape.fill = static_cast<COLORREF>(colour(random));
            shape.lineWidth = (i % 3 == 0) ? 0 : 400 + (i % 5) * 200;
            shapes.push_back(shape);
        }
        CBaseDoVector pending;
        for (size_t i = 0; i < shapes.size(); ++i) {
            Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(shapes[i].curve);
            object->SetFill(QuarnGDI::CFillSolid(shapes[i].fill), false, true);
            if (shapes[i].lineWidth > 0)
                object->SetLineStyle(QuarnGDI::CLineStyle(shapes[i].lineWidth), QuarnGDI::CLineStyle::MaskAll);
            // Every tenth pair goes into a group.
            if (i % 10 < 2) {
                pending.emplace_back(object.Get());
                if (pending.size() == 2) {
                    Kernel::CPtr<CGroupDo> group = new CGroupDo(pending, 0);
                    spread->AddObject(group.Get());
                    pending.clear();
                }
                continue;
            }
            spread->AddObject(object.Get());
        }

        frame = new CFrameWnd;
        frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 60, kHeight + 80));
        view = static_cast<CVectrineView*>(RUNTIME_CLASS(CVectrineView)->CreateObject());
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame, AFX_IDW_PANE_FIRST,
                     &context);
        view->SendMessage(WM_INITIALUPDATE);
        view->SetBarsVisibility(Q2DScrollView32::BarsNever, Q2DScrollView32::BarsNever);
        view->ZoomToSpread(0);

        // The same paths in window pixels for QPainter.
        const Q2DLtGeneral toWindow = view->GetSpreadToDeviceTransform(0);
        for (const Shape& shape : shapes) {
            QPainterPath path;
            const Q2DCurve& c = shape.curve;
            auto at = [&](INT_PTR i) {
                Q2DDblPoint p(c.GetPoint(i).x, c.GetPoint(i).y);
                toWindow.ApplyTo(p);
                return QPointF(p.x, p.y);
            };
            path.moveTo(at(0));
            for (INT_PTR i = 1; i < c.GetPointCount();) {
                if ((c.GetType(i) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 2 < c.GetPointCount()) {
                    path.cubicTo(at(i), at(i + 1), at(i + 2));
                    i += 3;
                } else {
                    path.lineTo(at(i));
                    ++i;
                }
            }
            path.closeSubpath();
            paths.push_back(path);
        }
    }

    void Update()
    {
        QuarnGDI::CScreenRC& screen = view->GetScreen();
        screen.AttachBitmapDC();
        screen.UpdateInvalidRegions(view);
        screen.ReleaseBitmapDC();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

// The work texts: the same work beside QPainter on one thread.
constexpr const char* kRepeat = "repeat redraw of 10,000 blobs, one core";
constexpr const char* kThreaded = "redraw of 10,000 blobs, tiles on 4 threads (QPainter: one)";
constexpr const char* kScroll = "40-pixel scroll of 10,000 blobs (QPainter: whole redraw)";

// The view's redraw of every tile on the threads given (1: one thread).
void RedrawTiles(benchmark::State& state, int threads, const char* work)
{
    Setup& s = Shared();
    s.view->SetRenderThreads(threads);
    // A repeat redraw: the drawing has been drawn once at this zoom.
    s.view->InvalidateClient();
    s.Update();
    for (auto _ : state) {
        s.view->InvalidateClient();
        s.Update();
    }
    s.view->SetRenderThreads(1);
    vn::bench::Ours(state, work);
    state.counters["tiles"] = static_cast<double>(((kWidth + 511) / 512) * ((kHeight + 511) / 512));
    // What the objects keep of their outlines for the next redraw.
    state.counters["outlines_MB"] = static_cast<double>(QuarnGDI::CCurveCache::GetTotalBytes()) / (1 << 20);
}

void BM_ViewRedrawTiles(benchmark::State& state)
{
    RedrawTiles(state, 1, kRepeat);
}
BENCHMARK(BM_ViewRedrawTiles)->Unit(benchmark::kMillisecond);

// Threads are real time: the tiles' time is the caller's wait.
void BM_ViewRedrawTilesThreaded(benchmark::State& state)
{
    RedrawTiles(state, 4, kThreaded);
}
BENCHMARK(BM_ViewRedrawTilesThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void QPainterSamePaths(benchmark::State& state, const char* work)
{
    Setup& s = Shared();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double pixelsPerUnit = s.view->GetZoom() * Q2DScrollView32::GetScreenPixelsPerInch() / 72000.0;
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
    vn::bench::Anchor(state, work, "QPainter");
}

void BM_QPainterSamePaths(benchmark::State& state)
{
    QPainterSamePaths(state, kRepeat);
}
BENCHMARK(BM_QPainterSamePaths)->Unit(benchmark::kMillisecond);

void BM_QPainterSamePathsForThreaded(benchmark::State& state)
{
    QPainterSamePaths(state, kThreaded);
}
BENCHMARK(BM_QPainterSamePathsForThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QPainterSamePathsForScroll(benchmark::State& state)
{
    QPainterSamePaths(state, kScroll);
}
BENCHMARK(BM_QPainterSamePathsForScroll)->Unit(benchmark::kMillisecond);

void BM_ViewScroll40(benchmark::State& state)
{
    Setup& s = Shared();
    s.view->InvalidateClient();
    s.Update();
    s.view->SetZoom(s.view->GetZoom() * 1.5);
    s.Update();
    int direction = 40;
    for (auto _ : state) {
        if (s.view->ScrollBy(0, direction).cy == 0) {
            direction = -direction;
            s.view->ScrollBy(0, direction);
        }
        s.Update();
    }
    s.view->ZoomToSpread(0);
    s.Update();
    vn::bench::Ours(state, kScroll);
}
BENCHMARK(BM_ViewScroll40)->Unit(benchmark::kMillisecond);

void BM_ViewHitTestPoint(benchmark::State& state)
{
    Setup& s = Shared();
    const CPoint window(kWidth / 2, kHeight / 2);
    const CPoint layout = s.view->WindowToLayout(window);
    size_t found = 0;
    for (auto _ : state) {
        CBaseDoVector hits;
        s.view->HitTestPoint(layout, false, hits);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_ViewHitTestPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The Navigator pane's thumbnail of a drawing of 10,000 filled and stroked
// curves (some grouped), drawn again after each 40-pixel scroll of a zoomed
// view (the scroll invalidates it; the rebuild maps the visible area and
// renders the spread), and in the same run QPainter drawing the same paths
// with anti-aliasing, fills and strokes into an image of the thumbnail's size.
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/settings/RegistryKey.h"
#include "studio/panes/NavigatorCtrl.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <Q2DDblSize.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afxpriv.h>
#include <BenchPairs.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kObjects = 10000;
// The thumbnail of a Navigator pane of the studio's preferred size.
constexpr int kThumbWidth = 242, kThumbHeight = 214;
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
    CNavigatorCtrl navigator;

    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        char home[] = "/tmp/vn-navbench-XXXXXX";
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

        navigator.Create(CRect(0, 0, kThumbWidth, kThumbHeight), frame, 116);
        navigator.SetDocView(doc.get(), view);
        navigator.RebuildThumbnail();
        view->SetZoom(view->GetZoom() * 4);
        navigator.RebuildThumbnail();

        // The same paths in the thumbnail's pixels for QPainter.
        const Q2DLtGeneral& toThumb = navigator.GetSpreadToControl();
        for (const Shape& shape : shapes) {
            QPainterPath path;
            const Q2DCurve& c = shape.curve;
            auto at = [&](INT_PTR i) {
                Q2DDblPoint p(c.GetPoint(i).x, c.GetPoint(i).y);
                toThumb.ApplyTo(p);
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

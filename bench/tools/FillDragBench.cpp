// One step of a drag with the fill tool on a 2000 x 2000 view: the end
// handle of a linear gradient over an object covering the view moves, the
// fill is applied to the object and the tiles it covers are drawn again;
// beside it, QPainter filling the same area with a linear gradient. Then a
// node of a mesh fill dragged the same way, with real-time editing on.
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "tools/fill/FillMt.h"
#include "tools/fill/FillSubMt.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <BenchPairs.h>
#include <BlobDrawing.h>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kSide = 2000;
constexpr const char* kGradientDrag = "gradient end-handle drag step on a 2000 x 2000 view";

struct Setup : vn::bench::BlobDrawing {
    CPolyCurveDo* object { nullptr };

    Setup() : BlobDrawing("/tmp/vn-filldragbench-XXXXXX", 0, kSide, kSide)
    {
        CPreferences::Tools().SetRealTimeEditing(TRUE);
        const CRect page = doc->GetSpread(0)->GetBounds();
        Q2DCurve curve;
        curve.AddRect(page);
        Kernel::CPtr<CPolyCurveDo> rect = new CPolyCurveDo(curve);
        doc->GetSpread(0)->AddObject(rect.Get());
        object = rect.Get();
    }

    void Update()
    {
        QuarnGDI::CScreenRC& screen = view->GetScreen();
        screen.AttachBitmapDC();
        screen.UpdateInvalidRegions(view);
        screen.ReleaseBitmapDC();
    }

    CPoint Window(const CPoint& spread) const
    {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        return view->LayoutToWindow(point);
    }

    void Mouse(UINT message, UINT flags, const CPoint& window)
    {
        view->SendMessage(message, flags, MAKELPARAM(window.x, window.y));
    }

    // Presses on a spread point with the fill tool, steps the pointer back
    // and forth by 40 pixels for each iteration, then releases.
    void DragSteps(benchmark::State& state, const CPoint& handle)
    {
        view->SelectObject(object, 0, true);
        view->SetToolByClass(RUNTIME_CLASS(CFillMt));
        view->InvalidateClient();
        Update();
        const CPoint from = Window(handle);
        Mouse(WM_MOUSEMOVE, 0, from);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        int step = 0;
        for (auto _ : state) {
            const CPoint at = from + CSize((step++ % 2) == 0 ? -40 : 0, (step % 3) * 10);
            Mouse(WM_MOUSEMOVE, MK_LBUTTON, at);
            Update();
        }
        Mouse(WM_LBUTTONUP, 0, from);
        view->SelectPointerTool();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_GradientHandleDrag(benchmark::State& state)
{
    Setup& s = Shared();
    const CRect page = s.doc->GetSpread(0)->GetBounds();
    const CPoint start(page.left + page.Width() / 10, page.CenterPoint().y);
    const CPoint end(page.right - page.Width() / 10, page.CenterPoint().y);
    QuarnGDI::CFillLinear linear;
    linear.SetControls(Q2DDblPoint(start.x, start.y), Q2DDblPoint(end.x, end.y));
    s.object->SetFill(linear, false, true);
    s.DragSteps(state, end);
    vn::bench::Ours(state, kGradientDrag);
}
BENCHMARK(BM_GradientHandleDrag)->Unit(benchmark::kMillisecond);

void BM_QPainterLinearGradientFill(benchmark::State& state)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        QLinearGradient gradient(200, kSide / 2, kSide - 200 - (step++ % 2) * 40, kSide / 2);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::white);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    vn::bench::Anchor(state, kGradientDrag, "QPainter");
}
BENCHMARK(BM_QPainterLinearGradientFill)->Unit(benchmark::kMillisecond);

void BM_MeshNodeDrag(benchmark::State& state)
{
    Setup& s = Shared();
    QuarnGDI::CFillDiscreteMesh mesh;
    mesh.SetDefaultControls(s.object->GetBoundsRect(0));
    for (int i = 0; i < mesh.GetNet().GetNodeCount(); ++i) {
        const QuarnGDI::CRGBColour colour(RGB(i * 15, 255 - i * 15, 128));
        mesh.GetNet().SetNodeColour(i, &colour);
    }
    s.object->SetFill(mesh, false, true);
    const Q2DDblPoint node = mesh.GetNet().GetNodePosition(5);
    s.DragSteps(state, CPoint(static_cast<int>(node.x), static_cast<int>(node.y)));
}
BENCHMARK(BM_MeshNodeDrag)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// A 2000 x 2000 picture turned by the perspective container's preset 8:
// the whole container drawn (child rendered flat, then warped), the warp
// alone through the deformer, and QPainter drawing the same image under
// QTransform::quadToQuad onto the same quadrilateral.
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/Rotate3dDo.h"

#include <Q2DCurve.h>
#include <Q2DDblQuad.h>
#include <Q2DShapeMan.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Raster/Deformer.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <sched.h>

namespace {

// Both sides on one core, as the deformer runs: the painter would otherwise
// spread its spans over a thread per processor, and its time on the clock
// would be a fraction of its work.
const bool g_oneCore = [] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}();

constexpr int kSide = 2000;
const char* const kWork = "perspective warp of a 2000 x 2000 picture, bilinear";

// The container over a 2000 x 2000 pixel child (1000 units a pixel).
Kernel::CPtr<CRotate3dDo> Container()
{
    Q2DCurve curve;
    curve.AddRect(CRect(0, 0, kSide * 1000, kSide * 1000));
    Kernel::CPtr<CPolyCurveDo> child = new CPolyCurveDo(curve);
    child->SetFill(QuarnGDI::CFillSolid(RGB(200, 90, 40)), false, true);
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(child.Get());
    turned->OnChildrenChanged();
    turned->ApplyPreset(8);
    return turned;
}

// The projected corners of the picture, in pixels.
Q2DDblQuad Target(CRotate3dDo& turned)
{
    turned.SetUpProjection();
    const CPoint corners[4] = { turned.Project(0, 0), turned.Project(kSide * 1000, 0),
                                turned.Project(kSide * 1000, kSide * 1000), turned.Project(0, kSide * 1000) };
    Q2DDblQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.SetVertex(i, Q2DDblPoint(corners[i].x / 1000.0, corners[i].y / 1000.0));
    return quad;
}

QImage Picture()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

void BM_PerspectiveContainerDraws(benchmark::State& state)
{
    Kernel::CPtr<CRotate3dDo> turned = Container();
    const CRect sheet(0, 0, kSide * 1000, kSide * 1000);
    QuarnGDI::CBitmapRC target;
    target.Create(kSide, kSide, &sheet);
    for (auto _ : state) {
        QuarnGDI::CRenderContextStack stack(&target);
        turned->Render(&stack);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PerspectiveContainerDraws)->Unit(benchmark::kMillisecond);

void BM_DeformerWarpsTheRaster(benchmark::State& state)
{
    Kernel::CPtr<CRotate3dDo> turned = Container();
    const Q2DDblQuad quad = Target(*turned);
    Q2DLtPlanar mapping;
    Q2DShapeMan::InferRectToQuad(Q2DDblRect(0, kSide, 0, kSide), quad, mapping);
    const QImage picture = Picture();
    QuarnGDI::CLtBitmap source(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y)
        memcpy(source.GetBits(CPoint(0, y)), picture.constScanLine(y), 4 * kSide);
    QuarnGDI::CLtBitmap output(kSide, kSide, 32);
    CDeformer deformer;
    deformer.PushTransform(mapping.GetInverse());
    deformer.PushResampleOption(Raster::Resample_Bilinear);
    deformer.PushBitsPerPixel(32);
    vn::bench::Ours(state, kWork);
    for (auto _ : state) {
        deformer.Apply(output, source, CRect(0, 0, kSide, kSide), CRect(0, 0, kSide, kSide));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DeformerWarpsTheRaster)->Unit(benchmark::kMillisecond);

void BM_QPainterQuadToQuad(benchmark::State& state)
{
    Kernel::CPtr<CRotate3dDo> turned = Container();
    const Q2DDblQuad quad = Target(*turned);
    QPolygonF from, to;
    from << QPointF(0, 0) << QPointF(kSide, 0) << QPointF(kSide, kSide) << QPointF(0, kSide);
    for (int i = 0; i < 4; ++i)
        to << QPointF(quad.GetVertex(i).x, quad.GetVertex(i).y);
    QTransform transform;
    QTransform::quadToQuad(from, to, transform);
    const QImage picture = Picture();
    QImage output(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    vn::bench::Anchor(state, kWork, "QPainter quadToQuad");
    for (auto _ : state) {
        output.fill(Qt::transparent);
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transform);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QPainterQuadToQuad)->Unit(benchmark::kMillisecond);

} // namespace

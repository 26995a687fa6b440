// A 2000 x 2000 scene of 10,000 anti-aliased filled and stroked curves of
// mixed fill kinds, drawn through the rendering library's bitmap context, and
// the same scene drawn with plain QPainter calls, so that the cost of the
// library's layer shows as the ratio of the two times. Also the rasteriser
// alone and fill painting alone.
#include <afx.h>
#include <QuarnGDI/QuarnGDI.h>
#include <Quarn2D.h>
#include <benchmark/benchmark.h>
#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <memory>
#include <random>
#include <vector>

using namespace QuarnGDI;

namespace {

// Generates one list of random blobs from a fixed seed and turns it into two prepared scenes, one
// of library curves, fills and line styles, the other of QPainter paths, brushes and pens. Both
// are built before the timed loops, so the loops pay for drawing and not for construction. Shapes
// are kept in pixels; the library side multiplies by kUnits to get integer document coordinates,
// and a view transform of 1 / kUnits brings them back. The scene benchmarks then differ in how the
// drawing is reached: directly, through clips, as bare polygons, or through a screen context that
// calls a renderer back.
constexpr int kSize = 2000;
constexpr int kShapes = 10000;
// Library coordinates are integers, so this sets their resolution: a point at 12.347 pixels
// becomes LONG(1234.7) = 1234, which the view transform maps to 12.34.
constexpr double kUnits = 100;  // document units per pixel

// Fractal has to stay just before KindCount: MakeScene picks the other kinds with i % (KindCount -
// 1), that is i % 5, which yields 0 to 4.
enum Kind { Solid, Linear, Radial, Conical, Ellipse, Fractal, KindCount };

struct Shape {
    // A closed blob of four cubics around a centre, in pixels.
    double cx, cy, rx, ry;
    // Scales the length of the curve handles in BlobPoints; 0 gives nearly an ellipse.
    double wobble;
    Kind kind;
    COLORREF a, b;
    double lineWidth;
};

std::vector<Shape> MakeScene()
{
    // The seed is fixed because each scene calls MakeScene for itself and both must get the same
    // shapes. The order of the draws below matters too: an extra draw shifts all the values after
    // it.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> pos(0, kSize), rad(6, 45), wob(-0.3, 0.3), width(1, 4);
    // The upper limit leaves the top byte of the COLORREF zero, as RGB() does.
    std::uniform_int_distribution<int> col(0, 0xFFFFFF);
    std::vector<Shape> shapes(kShapes);
    // Multiples of 20 are multiples of 5 as well, so the plasmas come out of the Solid share: 500
    // Fractal, 1,500 Solid and 2,000 of each other kind.
    for (int i = 0; i < kShapes; ++i) {
        Shape &s = shapes[size_t(i)];
        s.cx = pos(rng);
        s.cy = pos(rng);
        s.rx = rad(rng);
        s.ry = rad(rng);
        s.wobble = wob(rng);
        // One in twenty is a plasma; the rest spread over the other kinds.
        s.kind = i % 20 == 0 ? Fractal : Kind(i % (KindCount - 1));
        s.a = COLORREF(col(rng));
        s.b = COLORREF(col(rng));
        s.lineWidth = width(rng);
    }
    return shapes;
}

// The blob's four cubic segments: start, then (c1, c2, end) three times four.
void BlobPoints(const Shape &s, double pts[26])
{
    // 0.5523 of the radius is the handle length at which a cubic quarter closely follows a circle.
    // At a wobble of -0.3 k is about 0.387 and the blob flattens towards a diamond; at 0.3 it is
    // about 0.718 and the blob swells towards a box.
    const double k = 0.5523 * (1 + s.wobble);
    const double x = s.cx, y = s.cy, rx = s.rx, ry = s.ry;
    // Runs from the rightmost point through the smallest y to the left, then back through the
    // largest y; the last pair repeats the first. As k stays below 1, all control points lie
    // within cx ± rx and cy ± ry, which the rectangles in MakeFill and CSceneRenderer depend on.
    const double p[26] = { x + rx, y,
                           x + rx, y - ry * k, x + rx * k, y - ry, x, y - ry,
                           x - rx * k, y - ry, x - rx, y - ry * k, x - rx, y,
                           x - rx, y + ry * k, x - rx * k, y + ry, x, y + ry,
                           x + rx * k, y + ry, x + rx, y + ry * k, x + rx, y };
    std::copy(p, p + 26, pts);
}

std::unique_ptr<CFill> MakeFill(const Shape &s)
{
    const CRect box(LONG((s.cx - s.rx) * kUnits), LONG((s.cy - s.ry) * kUnits), LONG((s.cx + s.rx) * kUnits),
                    LONG((s.cy + s.ry) * kUnits));
    std::unique_ptr<CFill> f;
    switch (s.kind) {
    // Returns early because the code after the switch treats the fill as a gradient.
    case Solid: return std::make_unique<CFillSolid>(s.a);
    case Linear: f = std::make_unique<CFillLinear>(); break;
    case Radial: f = std::make_unique<CFillRadial>(); break;
    case Conical: f = std::make_unique<CFillConical>(); break;
    case Ellipse: f = std::make_unique<CFillEllipse>(); break;
    default: {
        auto plasma = std::make_unique<CFillFractal>();
        // QPainterScene builds its texture from a pattern of the same resolution, so the two
        // figures have to change together.
        plasma->SetResolution(64);
        f = std::move(plasma);
        break;
    }
    }
    // static_cast makes no check at run time, so a new kind whose class does not derive from
    // CFillGradient must return inside the switch, as Solid does.
    auto *g = static_cast<CFillGradient *>(f.get());
    g->Clear();
    g->Add(CColourIntPair(CRGBColour(s.a), 0));
    g->Add(CColourIntPair(CRGBColour(s.b), 10000));
    // Stretches the fill from the default control rectangle over the blob's box, in document
    // units, so the colours span this one shape and not the page.
    f->Transform(CFill::GetDefaultControlRect(), box);
    return f;
}

// Index i means the same blob in shapes, curves, fills and lines. The sessions are given raw
// pointers into these vectors, so the scene has to outlive any drawing that uses it. The member
// initialiser fills shapes before the constructor body reads it.
struct LibraryScene {
    std::vector<Shape> shapes = MakeScene();
    std::vector<std::unique_ptr<Q2DPolyCurve>> curves;
    std::vector<std::unique_ptr<CFill>> fills;
    std::vector<std::unique_ptr<CLineStyle>> lines;
    CFillSolid ink { RGB(20, 20, 20) };

    LibraryScene()
    {
        for (const Shape &s : shapes) {
            double p[26];
            BlobPoints(s, p);
            // Nothing here deletes the curve after path->Add(c); the code counts on the poly curve
            // to take it over.
            auto *c = new Q2DCurve;
            // Takes a point number, not an array index: at(3) reads p[6] and p[7], the end of the
            // first segment.
            const auto at = [&](int i) { return CPoint(LONG(p[2 * i] * kUnits), LONG(p[2 * i + 1] * kUnits)); };
            c->StartCurve(at(0));
            // Segment 0 takes points 1, 2 and 3, segment 3 takes 10, 11 and 12; neighbours share
            // an end point, so only the two handles and the end are passed.
            for (int seg = 0; seg < 4; ++seg) c->AddCubic(at(1 + 3 * seg), at(2 + 3 * seg), at(3 + 3 * seg));
            c->AddClose();
            auto path = std::make_unique<Q2DPolyCurve>();
            path->Add(c);
            curves.push_back(std::move(path));
            fills.push_back(MakeFill(s));
            // Widths are scaled like the points, because the view transform shrinks both: 1 to 4
            // pixels become 100 to 400 units.
            lines.push_back(std::make_unique<CLineStyleSolid>(s.lineWidth * kUnits));
        }
    }

    void Draw(CBitmapRC &rc)
    {
        rc.SetViewTransform(Q2DLtGeneral(1 / kUnits, 0, 0, 0, 1 / kUnits, 0));
        CRenderContextStack stack(&rc);
        for (size_t i = 0; i < curves.size(); ++i) {
            // Brush and pen are both in force for the one DrawPolyCurve call, which fills and
            // strokes. The sessions end with the iteration in reverse order, pen before brush.
            CBrushSession brush(&stack, fills[i].get(), nullptr);
            CPenSession pen(&stack, &ink, nullptr, lines[i].get());
            stack.DrawPolyCurve(*curves[i]);
        }
    }
};

void BM_LibraryScene(benchmark::State &state)
{
    LibraryScene scene;
    CBitmapRC rc;
    rc.Create(kSize, kSize);
    for (auto _ : state) {
        // Clearing is timed on purpose, as QPainterScene::Draw also fills its image white inside
        // the timed loop.
        rc.Clear(RGB(255, 255, 255));
        scene.Draw(rc);
        benchmark::DoNotOptimize(rc.GetBitmap()->GetBits());
    }
    // The counter is multiplied by the iterations and divided by the time, so an iteration of 50
    // ms shows as 200,000 shapes a second.
    state.counters["shapes/s"] = benchmark::Counter(double(kShapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibraryScene)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same scene with QPainter's own brushes: gradients where Qt has them, a
// prepared texture for the plasma (Qt has no plasma), and its stroker.
struct QPainterScene {
    // The three vectors share one index per blob. Coordinates stay in pixels, as QPainter takes
    // doubles, so no transform is set.
    std::vector<QPainterPath> paths;
    std::vector<QBrush> brushes;
    std::vector<QPen> pens;

    QPainterScene()
    {
        const std::vector<Shape> shapes = MakeScene();
        QImage plasma(64, 64, QImage::Format_RGB32);
        {
            // One texture, made once, serves all the plasma shapes, which therefore ignore their
            // own colours a and b. The pattern is read row by row as cells[y * 64 + x] and goes
            // into the red channel alone.
            CFillFractal f;
            f.SetResolution(64);
            std::vector<BYTE> cells;
            f.GeneratePattern(cells);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) plasma.setPixel(x, y, qRgb(cells[size_t(y * 64 + x)], 0, 0));
        }
        const auto qc = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
        for (const Shape &s : shapes) {
            double p[26];
            BlobPoints(s, p);
            QPainterPath path(QPointF(p[0], p[1]));
            for (int seg = 0; seg < 4; ++seg) {
                // Skips the start point, then six doubles a segment: segment 3 begins at p[20] and
                // ends at p[25].
                const double *q = p + 2 + 6 * seg;
                path.cubicTo(q[0], q[1], q[2], q[3], q[4], q[5]);
            }
            path.closeSubpath();
            paths.push_back(path);
            QBrush brush;
            switch (s.kind) {
            case Solid: brush = QBrush(qc(s.a)); break;
            case Linear: {
                QLinearGradient g(s.cx - s.rx, s.cy, s.cx + s.rx, s.cy);
                g.setColorAt(0, qc(s.a));
                g.setColorAt(1, qc(s.b));
                brush = QBrush(g);
                break;
            }
            // Both kinds get a circular gradient of radius rx. Where ry is larger, Qt's default
            // pad spread continues the outer colour beyond that radius.
            case Radial:
            case Ellipse: {
                QRadialGradient g(s.cx, s.cy, s.rx);
                g.setColorAt(0, qc(s.a));
                g.setColorAt(1, qc(s.b));
                brush = QBrush(g);
                break;
            }
            case Conical: {
                QConicalGradient g(s.cx, s.cy, 0);
                // The first colour comes back at 1 so that the sweep closes without a seam at
                // angle 0.
                g.setColorAt(0, qc(s.a));
                g.setColorAt(0.5, qc(s.b));
                g.setColorAt(1, qc(s.a));
                brush = QBrush(g);
                break;
            }
            default: brush = QBrush(plasma); break;
            }
            brushes.push_back(brush);
            pens.push_back(QPen(QColor(20, 20, 20), s.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

    // A null clip draws the whole scene. The painter is new on each call, so a clip path does not
    // carry over to the next one.
    void Draw(QImage &img, const QPainterPath *clip)
    {
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        if (clip) painter.setClipPath(*clip);
        for (size_t i = 0; i < paths.size(); ++i) {
            painter.setBrush(brushes[i]);
            painter.setPen(pens[i]);
            painter.drawPath(paths[i]);
        }
        painter.end();
    }
};

void BM_QPainterScene(benchmark::State &state)
{
    QPainterScene scene;
    // Qt's raster engine works fastest on premultiplied pixels, so QPainter is measured at its
    // best.
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scene.Draw(img, nullptr);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["shapes/s"] = benchmark::Counter(double(kShapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QPainterScene)->Unit(benchmark::kMillisecond)->MinTime(3);

// The scene seen through a clip area (a circle over most of the page), drawn
// tile by tile as the view redraws: each 500 x 500 tile pushes its rectangle
// and the circle, draws every shape, and pops both.
Q2DPolyCurve ClipCircle()
{
    // Has to describe the same circle as BM_QPainterSceneClipped, radius 900 about (1000, 1000) in
    // pixels, here scaled to document units.
    Q2DPolyCurve curves;
    auto *c = new Q2DCurve;
    c->AppendEllipse(LONG(900 * kUnits), LONG(900 * kUnits), 0, 36000, LONG(1000 * kUnits), LONG(1000 * kUnits));
    c->AddClose();
    curves.Add(c);
    return curves;
}

void BM_LibrarySceneClippedTiles(benchmark::State &state)
{
    LibraryScene scene;
    const Q2DPolyCurve circle = ClipCircle();
    CBitmapRC rc;
    rc.Create(kSize, kSize);
    rc.SetViewTransform(Q2DLtGeneral(1 / kUnits, 0, 0, 0, 1 / kUnits, 0));
    for (auto _ : state) {
        rc.Clear(RGB(255, 255, 255));
        CRenderContextStack stack(&rc);
        // Sixteen tiles make one iteration, with up to 160,000 visibility tests. A shape that
        // straddles tiles is drawn in each of them, yet shapes/s still counts it once.
        for (int ty = 0; ty < kSize; ty += 500)
            for (int tx = 0; tx < kSize; tx += 500) {
                const CRect tile(LONG(tx * kUnits), LONG(ty * kUnits), LONG((tx + 500) * kUnits),
                                 LONG((ty + 500) * kUnits));
                // The rectangle goes first, so the circle is pushed onto a clip already cut to the
                // tile. Destruction runs the other way, area before rectangle.
                CClipSession rect(&stack, tile);
                CClipSession area(&stack, circle, PolyFill_Winding);
                for (size_t i = 0; i < scene.curves.size(); ++i) {
                    // Tested before the sessions are opened, so a shape outside the clip costs no
                    // brush or pen setup.
                    if (!stack.IsVisible(scene.curves[i]->GetBBox())) continue;
                    CBrushSession brush(&stack, scene.fills[i].get(), nullptr);
                    CPenSession pen(&stack, &scene.ink, nullptr, scene.lines[i].get());
                    stack.DrawPolyCurve(*scene.curves[i]);
                }
            }
        benchmark::DoNotOptimize(rc.GetBitmap()->GetBits());
    }
    state.counters["shapes/s"] = benchmark::Counter(double(kShapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibrarySceneClippedTiles)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same clipped scene with QPainter's clip path, in one pass (QPainter
// clips each shape against the path as it draws).
void BM_QPainterSceneClipped(benchmark::State &state)
{
    QPainterScene scene;
    QPainterPath circle;
    circle.addEllipse(QPointF(1000, 1000), 900, 900);
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scene.Draw(img, &circle);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["shapes/s"] = benchmark::Counter(double(kShapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QPainterSceneClipped)->Unit(benchmark::kMillisecond)->MinTime(3);

// Pushing and popping a clip area over a 500 x 500 tile: the mask's cost.
void BM_ClipAreaPushPop(benchmark::State &state)
{
    const Q2DPolyCurve circle = ClipCircle();
    CBitmapRC rc;
    rc.Create(kSize, kSize);
    rc.SetViewTransform(Q2DLtGeneral(1 / kUnits, 0, 0, 0, 1 / kUnits, 0));
    CRenderContextStack stack(&rc);
    // This rectangle stays pushed during the whole loop. It lies wholly inside the circle: its
    // farthest corner, (500, 500), is about 707 pixels from the centre and the radius is 900.
    stack.PushClip(CRect(LONG(500 * kUnits), LONG(500 * kUnits), LONG(1000 * kUnits), LONG(1000 * kUnits)));
    for (auto _ : state) {
        // Each push is matched by a pop, so the stack is equally deep at the start of each
        // iteration.
        stack.PushClipCurveArea(circle);
        stack.PopClip();
    }
}
BENCHMARK(BM_ClipAreaPushPop)->Unit(benchmark::kMicrosecond);

// The rasteriser alone: every blob of the scene into an 8-bit coverage mask.
void BM_RasteriseScene(benchmark::State &state)
{
    LibraryScene scene;
    Kernel::CPtr<CLtBitmap> mask(new CLtBitmap(kSize, kSize, 8));
    std::vector<Q2DPolyPolygon> polys(scene.curves.size());
    // Flattening the curves happens here, outside the timing.
    for (size_t i = 0; i < polys.size(); ++i) scene.curves[i]->ExpandAdaptive(polys[i], 25);
    const Q2DLtGeneral toDevice(1 / kUnits, 0, 0, 0, 1 / kUnits, 0);
    // The mode is set apart from the call, as IPolyPolygon is passed none, and holds for the whole
    // loop.
    SetPolygonFillMode(PolyFill_Winding);
    for (auto _ : state) {
        for (size_t i = 0; i < polys.size(); ++i) {
            // Each shape into its own box of the mask, as the engine does.
            CRect box = polys[i].GetBBox();
            // Converts the box in place from document units to pixels, the unit of the mask and
            // its clip.
            toDevice.ApplyToMaxRect(box);
            CRect clip;
            if (!clip.IntersectRect(&box, CRect(0, 0, kSize, kSize))) continue;
            // The mask is not cleared between shapes or iterations, so the timing holds
            // rasterising alone.
            mask->SetClipRect(clip);
            IPolyPolygon(mask, polys[i], toDevice, DrawQuality_High);
        }
        benchmark::DoNotOptimize(mask->GetBits());
    }
    state.counters["shapes/s"] = benchmark::Counter(double(kShapes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasteriseScene)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The screen context redrawing the scene as the view does: the renderer
// draws only the shapes that meet the visible rectangle of each tile.
class CSceneRenderer : public CRenderer {
public:
    explicit CSceneRenderer(LibraryScene &scene) : m_scene(scene)
    {
        // The widest pen is 4 pixels and reaches 2 beyond the outline; a margin of 3 leaves one
        // more for the anti-aliased edge. With less, strokes could be cut off at tile borders.
        for (const Shape &s : scene.shapes)
            m_boxes.emplace_back(LONG((s.cx - s.rx - 3) * kUnits), LONG((s.cy - s.ry - 3) * kUnits),
                                 LONG((s.cx + s.rx + 3) * kUnits), LONG((s.cy + s.ry + 3) * kUnits));
    }
    void Render(CRenderContextStack *pStack) override
    {
        const CRect visible = pStack->GetVisibleRect();
        CRect meet;
        for (size_t i = 0; i < m_boxes.size(); ++i) {
            // Only the result matters, meet is a scratch value. Rectangles that merely touch have
            // an empty intersection and are skipped.
            if (!meet.IntersectRect(&m_boxes[i], &visible)) continue;
            CBrushSession brush(pStack, m_scene.fills[i].get(), nullptr);
            CPenSession pen(pStack, &m_scene.ink, nullptr, m_scene.lines[i].get());
            pStack->DrawPolyCurve(*m_scene.curves[i]);
        }
    }

private:
    // A reference, so the scene has to outlive the renderer; the benchmarks declare it first,
    // which destroys it last.
    LibraryScene &m_scene;
    std::vector<CRect> m_boxes;
};

// A whole-window redraw by tiles of the given side.
void BM_ScreenRedrawByTiles(benchmark::State &state)
{
    LibraryScene scene;
    CSceneRenderer renderer(scene);
    CScreenRC screen;
    screen.SetScreenRect(CRect(0, 0, kSize, kSize));
    screen.SetViewTransform(Q2DLtGeneral(1 / kUnits, 0, 0, 0, 1 / kUnits, 0));
    // At 2048 a single tile is larger than the 2000-pixel window; at 128 it takes 16 tiles to span
    // one side.
    screen.SetTileSize(int(state.range(0)));
    for (auto _ : state) {
        // Marks the whole window again in each iteration, so that every update has the full scene
        // to draw.
        screen.InvalidateAll(TRUE);
        screen.UpdateInvalidRegions(&renderer);
        benchmark::DoNotOptimize(screen.GetBitmap()->GetBits());
    }
}
BENCHMARK(BM_ScreenRedrawByTiles)->Arg(128)->Arg(256)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->MinTime(3);

// Scrolling by 40 pixels: the buffer moves and only the uncovered strip is drawn.
void BM_ScreenScrollStrip(benchmark::State &state)
{
    LibraryScene scene;
    CSceneRenderer renderer(scene);
    CScreenRC screen;
    screen.SetScreenRect(CRect(0, 0, kSize, kSize));
    screen.SetViewTransform(Q2DLtGeneral(1 / kUnits, 0, 0, 0, 1 / kUnits, 0));
    // An update before the loop keeps the first drawing out of the timing.
    screen.UpdateInvalidRegions(&renderer);
    int step = 40;
    for (auto _ : state) {
        screen.Scroll(0, step);
        screen.UpdateInvalidRegions(&renderer);
        // Going back and forth keeps the view over the scene; a constant step of 40 would leave
        // its 2000 pixels after 50 iterations.
        step = -step;
        benchmark::DoNotOptimize(screen.GetBitmap()->GetBits());
    }
}
BENCHMARK(BM_ScreenScrollStrip)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

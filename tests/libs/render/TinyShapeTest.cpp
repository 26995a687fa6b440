// Shapes of about a pixel drawn from their boxes (a box of the shape's area,
// the box's outline for the line): against the same shapes drawn whole, over
// a field of copies at every sub-pixel offset, the ink differs by what the
// whole drawing's flattening cuts off curves and, with a line, by the box's
// outline being longer than the shape's; a plainly filled rectangle is the
// same to the bit. Larger shapes, other line kinds and the switch turned off
// are left to the whole drawing.
#include "RenderCheck.h"
#include <QuarnGDI/contexts/ScreenRC.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

constexpr int kSide = 48;    // the canvas, pixels
constexpr int kUnit = 1000;  // the shapes' box, document units

// Shapes in a kUnit box at the origin, closed.
Q2DPolyCurve Rectangle()
{
    Q2DPolyCurve curves;
    auto *c = new Q2DCurve;
    c->AddRect(CRect(0, 0, kUnit, kUnit * 2 / 3));
    curves.Add(c);
    return curves;
}

Q2DPolyCurve Blob()
{
    Q2DPolyCurve curves;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(0, kUnit / 2));
    c->AddCubic(CPoint(0, 0), CPoint(kUnit, 0), CPoint(kUnit, kUnit / 2));
    c->AddLine(CPoint(kUnit / 2, kUnit));
    c->AddClose();
    curves.Add(c);
    return curves;
}

Q2DPolyCurve Triangle()
{
    Q2DPolyCurve curves;
    auto *c = new Q2DCurve;
    c->StartCurve(CPoint(0, kUnit));
    c->AddLine(CPoint(kUnit / 2, 0));
    c->AddLine(CPoint(kUnit, kUnit));
    c->AddClose();
    curves.Add(c);
    return curves;
}

struct Picture {
    std::vector<DWORD> pixels;
    int drawnAsBoxes { 0 };
};

// A field of copies of the shape, each moved by a different fraction of a
// pixel, at scale pixels per document unit, drawn whole or (where
// DrawTinyShape takes it) from its box.
// The part of its box a shape covers, from its outline in fine chords.
double ShareOfBox(const Q2DPolyCurve &shape)
{
    Q2DArrayPoint pts;
    shape[0]->ExpandAdaptive(pts, 0.5);
    double twice = 0;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        const CPoint &a = pts[i], &b = pts[(i + 1) % pts.GetSize()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    const CRect box = shape.GetBBox();
    return std::abs(twice) / 2 / (double(box.Width()) * box.Height());
}

// A shear, where given, of no size at all: the map no longer keeps the sides
// upright, but every corner lands where it did.
Picture Field(const Q2DPolyCurve &shape, double scale, const CFill &fill, const CFill *transparency,
              const CLineStyle &style, bool boxes, double shear = 0, TagDrawQuality quality = DrawQuality_High)
{
    const double share = ShareOfBox(shape);
    Kernel::CPtr<CLtBitmap> canvas = Canvas(kSide, kSide, 0xFFF0F0F0);
    CBitmapRC rc(canvas.Get());
    rc.SetTakesTinyShapes(true);
    rc.SetDrawQuality(quality);
    CRenderContextStack stack(&rc);
    const CFillSolid ink(RGB(20, 30, 120));
    CBrushSession brush(&stack, &fill, transparency);
    CPenSession pen(&stack, &ink, transparency, &style);
    Picture picture;
    const CRect box = shape.GetBBox();
    // Copies 2.5 pixels apart, each 0.37 pixels further along in x and
    // 0.23 in y than the one before it: every offset a pixel may hold.
    const int across = int((kSide - 4) / 2.5);
    for (int j = 0; j < across; ++j) {
        for (int i = 0; i < across; ++i) {
            const int k = j * across + i;
            const double x = 2 + i * 2.5 + std::fmod(k * 0.37, 1.0), y = 2 + j * 2.5 + std::fmod(k * 0.23, 1.0);
            CTransformSession place(&stack, Q2DLtGeneral(scale, shear, x, shear, scale, y));
            if (boxes && stack.DrawTinyShape(box, share)) {
                ++picture.drawnAsBoxes;
                continue;
            }
            Q2DPolyPolyCurve curves;
            curves.Add(shape.Clone());
            stack.DrawPolyPolyCurve(curves);
        }
    }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) picture.pixels.push_back(Pixel(*canvas, x, y));
    return picture;
}

struct Difference {
    int most { 0 };       // the largest difference of a channel
    double inkWhole { 0 }, inkBoxes { 0 };  // how far both pictures are from the background, summed
};

Difference Compare(const Picture &whole, const Picture &boxes)
{
    Difference d;
    const auto ink = [](DWORD p) {
        return std::abs(Red(p) - 0xF0) + std::abs(Green(p) - 0xF0) + std::abs(Blue(p) - 0xF0);
    };
    for (size_t i = 0; i < whole.pixels.size(); ++i) {
        const DWORD a = whole.pixels[i], b = boxes.pixels[i];
        d.most = std::max({ d.most, std::abs(Red(a) - Red(b)), std::abs(Green(a) - Green(b)),
                            std::abs(Blue(a) - Blue(b)) });
        d.inkWhole += ink(a);
        d.inkBoxes += ink(b);
    }
    return d;
}

}  // namespace

TEST(QuarnGDITinyShapes, AShapeOfAboutAPixelDrawnFromItsBoxIsNearlyTheWholeDrawing)
{
    struct ShapeCase {
        const char *name;
        std::function<Q2DPolyCurve()> make;
    };
    const std::vector<ShapeCase> shapes = {
        { "rectangle", Rectangle },
        { "blob", Blob },
        { "triangle", Triangle },
    };
    struct FillCase {
        const char *name;
        std::function<CFill *()> make;
        std::function<CFill *()> transparency;
    };
    const std::vector<FillCase> fills = {
        { "opaque", [] { return new CFillSolid(RGB(200, 40, 10)); }, [] { return nullptr; } },
        { "half transparent", [] { return new CFillSolid(RGB(10, 160, 60)); },
          [] { return new CTransparencyFlat(128); } },
        { "none", [] { return new CFillNone; }, [] { return nullptr; } },
    };
    struct LineCase {
        const char *name;
        std::function<CLineStyle *()> make;
    };
    const std::vector<LineCase> lines = {
        { "no line", [] { return new CLineStyleNone; } },
        { "thin line", [] { return new CLineStyle(150); } },
        { "thin line behind", [] {
              auto *s = new CLineStyle(150);
              s->SetBehindFill(true);
              return s;
          } },
    };
    // Pixels per document unit: boxes of a third of a pixel to a pixel and a quarter.
    const double scales[] = { 0.00033, 0.0007, 0.001, 0.00125 };
    for (const ShapeCase &shape : shapes) {
        for (const FillCase &fillCase : fills) {
            for (const LineCase &lineCase : lines) {
                const std::unique_ptr<CFill> fill(fillCase.make()), transparency(fillCase.transparency());
                const std::unique_ptr<CLineStyle> style(lineCase.make());
                if (fill->IsNone() && style->IsNone()) continue;
                for (const double scale : scales) {
                    SCOPED_TRACE(std::string(shape.name) + ", " + fillCase.name + ", " + lineCase.name +
                                 ", scale " + std::to_string(scale));
                    const Picture whole = Field(shape.make(), scale, *fill, transparency.get(), *style, false);
                    const Picture boxes = Field(shape.make(), scale, *fill, transparency.get(), *style, true);
                    EXPECT_EQ(whole.drawnAsBoxes, 0);
                    EXPECT_EQ(boxes.drawnAsBoxes, 289);
                    const Difference d = Compare(whole, boxes);
                    ASSERT_GT(d.inkWhole, 0);
                    // The ink the boxes add against the whole drawing: none for a
                    // rectangle's fill; for curves, what the whole drawing's
                    // flattening (to a quarter pixel) cuts off them; for a line,
                    // the box's outline being longer than the shape's.
                    const double added = (d.inkBoxes - d.inkWhole) / d.inkWhole;
                    const bool curved = std::string(shape.name) == "blob";
                    const double most = style->IsNone() ? (curved ? 0.3 : 0.05) : 0.7;
                    EXPECT_GE(added, style->IsNone() ? -0.05 : -0.2);
                    EXPECT_LE(added, most);
                    // A plainly filled rectangle is the same to the bit; no
                    // pixel of the others is a third of the colours' distance off.
                    if (std::string(shape.name) == "rectangle" && style->IsNone())
                        EXPECT_LE(d.most, 1);
                    else
                        EXPECT_LE(d.most, 80);
                }
            }
        }
    }
}

// An upright box's coverage is worked out from its sides; under a map that
// shears (by nothing) it is rasterised from its path: the same pixels, at
// every sample count, for the fill, a line on top, behind and one wider
// than the box.
TEST(QuarnGDITinyShapes, AnUprightBoxCoversWhatItsPathCovers)
{
    const CFillSolid opaque(RGB(200, 40, 10)), green(RGB(10, 160, 60));
    const CFillNone none;
    const CTransparencyFlat half(128);
    CLineStyle thin(150), behind(150), wide(900);
    behind.SetBehindFill(true);
    const CLineStyleNone noLine;
    struct Case {
        const char *name;
        const CFill &fill;
        const CFill *transparency;
        const CLineStyle &style;
    };
    const Case cases[] = {
        { "opaque", opaque, nullptr, noLine },       { "half transparent", green, &half, noLine },
        { "opaque, line", opaque, nullptr, thin },   { "line behind", green, &half, behind },
        { "wide line, no fill", none, nullptr, wide },
    };
    const TagDrawQuality qualities[] = { DrawQuality_Draft, DrawQuality_Low, DrawQuality_Medium, DrawQuality_High };
    for (const Case &c : cases) {
        // The wide line makes the larger boxes more than a pixel and a half.
        int drawnAsBoxes = 0;
        for (const TagDrawQuality quality : qualities)
            for (const auto &shape : { Rectangle(), Blob() })
                for (const double scale : { 0.00033, 0.0007, 0.001, 0.00125 }) {
                    SCOPED_TRACE(std::string(c.name) + ", quality " + std::to_string(int(quality)) + ", scale " +
                                 std::to_string(scale));
                    const Picture upright = Field(shape, scale, c.fill, c.transparency, c.style, true, 0, quality);
                    const Picture sheared = Field(shape, scale, c.fill, c.transparency, c.style, true, 1e-300, quality);
                    EXPECT_EQ(upright.drawnAsBoxes, sheared.drawnAsBoxes);
                    EXPECT_EQ(Compare(upright, sheared).most, 0);
                    drawnAsBoxes += upright.drawnAsBoxes;
                }
        EXPECT_GT(drawnAsBoxes, 0) << c.name;
    }
}

TEST(QuarnGDITinyShapes, LargerShapesOtherLinesAndTheSwitchOffAreDrawnWhole)
{
    Kernel::CPtr<CLtBitmap> canvas = Canvas(20, 20, 0xFFFFFFFF);
    CBitmapRC rc(canvas.Get());
    rc.SetTakesTinyShapes(true);
    CRenderContextStack stack(&rc);
    const CFillSolid fill(RGB(200, 40, 10));
    const CFillSolid ink(RGB(20, 30, 120));
    const CRect box(0, 0, kUnit, kUnit);
    struct Case {
        const char *name;
        double scale;
        std::function<CLineStyle *()> line;
        bool taken;
    };
    const std::vector<Case> cases = {
        { "under a pixel and a half", 0.0014, [] { return new CLineStyleNone; }, true },
        { "just over", 0.0016, [] { return new CLineStyleNone; }, false },
        { "a pixel, a line making it two", 0.001, [] { return new CLineStyle(1000); }, false },
        { "two pixels", 0.002, [] { return new CLineStyleNone; }, false },
        { "dashed line", 0.0005, [] {
              auto *s = new CLineStyleDashed(100);
              s->SetSegmentSpacing(std::vector<double> { 150, 90 });
              return s;
          }, false },
        { "line with an arrow", 0.0005, [] {
              auto *s = new CLineStyle(100);
              s->SetStartLineEnd(1);
              return s;
          }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CLineStyle> style(c.line());
        CBrushSession brush(&stack, &fill, nullptr);
        CPenSession pen(&stack, &ink, nullptr, style.get());
        CTransformSession place(&stack, Q2DLtGeneral(c.scale, 0, 5.3, 0, c.scale, 5.6));
        EXPECT_EQ(stack.DrawTinyShape(box), c.taken);
        CRenderContext::SetDrawTinyShapes(false);
        EXPECT_FALSE(stack.DrawTinyShape(box));
        CRenderContext::SetDrawTinyShapes(true);
    }
    // A context that does not take them (an export's, a print's) draws
    // even the smallest shape whole; the screen takes them.
    {
        CBitmapRC exact(canvas.Get());
        CRenderContextStack exactStack(&exact);
        CBrushSession brush(&exactStack, &fill, nullptr);
        CLineStyleNone none;
        CPenSession pen(&exactStack, &ink, nullptr, &none);
        CTransformSession place(&exactStack, Q2DLtGeneral(0.0005, 0, 5.3, 0, 0.0005, 5.6));
        EXPECT_FALSE(exactStack.DrawTinyShape(box));
        EXPECT_TRUE(CScreenRC().TakesTinyShapes());
    }
    // Only what was taken drew: its 1.4 pixels at 5.3, 5.6.
    int touched = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (Pixel(*canvas, x, y) != 0xFFFFFFFF) {
                ++touched;
                EXPECT_TRUE(x >= 5 && x <= 6 && y >= 5 && y <= 6) << x << "," << y;
            }
    EXPECT_EQ(touched, 4);
}

// The style renderer's polygon painter: which blend each fill and
// transparency kind takes, what it writes, and where.
#include "../../RasterTestSupport.h"

#include "model/colour/RefColour.h"
#include "model/draw/StylePolygon.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillNone.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransNone.h"
#include "model/transparency/WinDETransSolid.h"

#include <gtest/gtest.h>

using RasterTest::MakeBitmap;
using RasterTest::Pixel;

namespace {

constexpr COLORREF kGrey = RGB(100, 100, 100);

// A 20 x 10 grey bitmap with one clip rectangle over all of it.
struct Canvas {
    std::unique_ptr<QuarnGDI::CLtBitmap> bitmap = MakeBitmap(20, 10, 0xFF646464);
    CStyleRenderTarget target;
    explicit Canvas(const WinDEFill& fill, const WinDETrans& trans)
    {
        CRect whole(0, 0, 20, 10);
        target.clipRects.Add(whole);
        target.bitmap = bitmap.get();
        target.fill = &fill;
        target.transparency = &trans;
    }
    // The rectangle (2, 2)-(12, 8) in whole pixels.
    void Paint()
    {
        CArray<CPoint, CPoint&> box;
        for (CPoint p : { CPoint(2, 2), CPoint(12, 2), CPoint(12, 8), CPoint(2, 8) })
            box.Add(p);
        RenderStylePolygon(target, box);
    }
};

TEST(StylePolygon, EachKindLaysItsColourOnByCoverageAndOpacity)
{
    WinDEFillSolid red(CRefColour(RGB(200, 0, 0), nullptr));
    WinDEFillLinear ramp;  // black to white across the box (pixel x at x - 2 tenths)
    ramp.RemoveAllStops();
    ramp.AddStop(CRefColour(RGB(0, 0, 0), nullptr), 0);
    ramp.AddStop(CRefColour(RGB(255, 255, 255), nullptr), 100);
    ramp.SetPoints(CPoint(2, 5), CPoint(12, 5), CPoint());
    WinDETransNone none;
    WinDETransSolid half(128);
    WinDETransLinear fade;  // opaque at the left of the box, clear at its right
    fade.RemoveAllStops();
    fade.AddStop(255, 0);
    fade.AddStop(0, 100);
    fade.SetPoints(CPoint(2, 5), CPoint(12, 5), CPoint());
    const struct {
        const char* name;
        const WinDEFill& fill;
        const WinDETrans& trans;
        COLORREF left, right;  // pixels (2, 5) and (11, 5): ramp and fade at 0 and 90 %
    } cases[] = {
        { "solid, none", red, none, RGB(200, 0, 0), RGB(200, 0, 0) },
        { "solid, uniform", red, half, RGB(150, 50, 50), RGB(150, 50, 50) },
        { "solid, map", red, fade, RGB(200, 0, 0), RGB(110, 90, 90) },
        { "ramp, none", ramp, none, RGB(0, 0, 0), RGB(229, 229, 229) },
        { "ramp, uniform", ramp, half, RGB(50, 50, 50), RGB(165, 165, 165) },
        { "ramp, map", ramp, fade, RGB(0, 0, 0), RGB(113, 113, 113) },
    };
    for (const auto& c : cases) {
        Canvas canvas(c.fill, c.trans);
        canvas.Paint();
        const auto close = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) <= 4 && std::abs(GetGValue(a) - GetGValue(b)) <= 4 &&
                   std::abs(GetBValue(a) - GetBValue(b)) <= 4;
        };
        EXPECT_PRED2(close, Pixel(*canvas.bitmap, 2, 5), c.left) << c.name;
        EXPECT_PRED2(close, Pixel(*canvas.bitmap, 11, 5), c.right) << c.name;
        EXPECT_EQ(Pixel(*canvas.bitmap, 1, 5), kGrey) << c.name << ": outside the shape";
        EXPECT_EQ(Pixel(*canvas.bitmap, 12, 5), kGrey) << c.name;
        EXPECT_EQ(canvas.bitmap->GetClipRect(), CRect(0, 0, 20, 10)) << c.name << ": clip given back";
    }
}

TEST(StylePolygon, ClipRectanglesNoneFillAndTheSinglePass)
{
    WinDEFillSolid red(CRefColour(RGB(200, 0, 0), nullptr));
    WinDETransNone none;

    // Two clip rectangles: the box is painted in both, nowhere else.
    Canvas two(red, none);
    two.target.clipRects.RemoveAll();
    CRect left(0, 0, 5, 10), right(9, 0, 20, 4);
    two.target.clipRects.Add(left);
    two.target.clipRects.Add(right);
    two.Paint();
    EXPECT_EQ(Pixel(*two.bitmap, 3, 5), RGB(200, 0, 0));
    EXPECT_EQ(Pixel(*two.bitmap, 10, 3), RGB(200, 0, 0));
    EXPECT_EQ(Pixel(*two.bitmap, 7, 5), kGrey) << "between the clip rectangles";
    EXPECT_EQ(Pixel(*two.bitmap, 10, 5), kGrey) << "below the second";

    // The single pass paints the first clip rectangle that meets the box only.
    WinDETransSolid opaque(255);
    Canvas once(red, opaque);
    once.target.clipRects.RemoveAll();
    CRect missing(15, 0, 20, 10);
    once.target.clipRects.Add(missing);
    once.target.clipRects.Add(left);
    once.target.clipRects.Add(right);
    once.target.flags = CStyleRenderTarget::SinglePassBlend;
    once.Paint();
    EXPECT_EQ(Pixel(*once.bitmap, 3, 5), RGB(200, 0, 0));
    EXPECT_EQ(Pixel(*once.bitmap, 10, 3), kGrey);

    // A fill of kind none, a polygon of one point, a target without bitmap: nothing.
    WinDEFillNone nothing;
    Canvas empty(nothing, none);
    empty.Paint();
    EXPECT_EQ(Pixel(*empty.bitmap, 5, 5), kGrey);
    Canvas lone(red, none);
    const POINT point { 5, 5 };
    const int one = 1;
    RenderStylePolygon(lone.target, &point, &one, 1);
    EXPECT_EQ(Pixel(*lone.bitmap, 5, 5), kGrey);
    lone.target.bitmap = nullptr;
    lone.Paint();
}

} // namespace

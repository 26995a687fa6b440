// Clip areas on the render-context stack: what lies outside stays as it was,
// what lies inside is drawn, by either fill mode, nested and popped; and the
// re-colour of bitmaps.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace QuarnGDI;
using namespace rendercheck;

namespace cliptest {

constexpr int kSize = 101;
const CFillSolid kInk(RGB(0, 0, 0));

// A five-pointed star drawn in one stroke: its middle is wound twice.
Q2DPolyPolygon Star(double cx, double cy, double r)
{
    Q2DArrayPoint pts;
    for (int k = 0; k < 5; ++k) {
        // Steps of 144 degrees go to every second corner of a pentagon, so the strokes cross each
        // other. With y growing downwards, -90 degrees is the top point.
        const double a = (-90 + 144 * k) * Q2D_PI / 180;
        pts.Add(LONG(std::lround(cx + r * std::cos(a))), LONG(std::lround(cy + r * std::sin(a))));
    }
    return Q2DPolyPolygon(pts);
}

Q2DPolyCurve Circle(int cx, int cy, int r)
{
    Q2DPolyCurve curves;
    auto *c = new Q2DCurve;
    c->AppendEllipse(r, r, 0, 36000, cx, cy);
    c->AddClose();
    curves.Add(c);
    return curves;
}

// Whether a point lies in the star by the fill mode (the ray test on its corners).
bool InStar(double x, double y, bool evenOdd)
{
    const Q2DPolyPolygon star = Star(50, 50, 48);
    const CPoint *p = star.GetPoints().GetData();
    int wind = 0, crossings = 0;
    for (int i = 0; i < 5; ++i) {
        const CPoint &a = p[i], &b = p[(i + 1) % 5];
        // An edge counts only when one end is at or above the ray's height and the other below it.
        // A corner on the ray is thus not counted twice, and level edges drop out, which keeps the
        // division below from being by zero.
        if ((a.y <= y) == (b.y <= y)) continue;
        const double cx = a.x + (y - a.y) * double(b.x - a.x) / (b.y - a.y);
        if (cx > x) {
            ++crossings;
            // The direction of each crossing is summed apart from the plain count. From the star's
            // middle the ray meets two edges going the same way: two crossings, a hole by
            // even-odd, but a winding of two, which is inside.
            wind += b.y > a.y ? 1 : -1;
        }
    }
    return evenOdd ? (crossings & 1) : wind != 0;
}

// The stack holds a pointer to the context, so the context must be declared first: it is then
// built before the stack and destroyed after it.
struct Scene {
    CBitmapRC rc;
    CRenderContextStack stack { &rc };
    Scene() { EXPECT_TRUE(rc.Create(kSize, kSize)); }
    DWORD At(int x, int y) const { return rc.GetPixel(x, y); }
};


TEST(QuarnGDIClipArea, StarClippedByACircleLeavesEverythingOutsideTheCircleUntouched)
{
    for (const TagPolyFillMode mode : { PolyFill_Alternate, PolyFill_Winding }) {
        SCOPED_TRACE(mode);
        Scene s;
        // This mode is for the star that is drawn; the circle that clips it is given none of its
        // own.
        s.stack.PushFillMode(mode);
        {
            CClipSession clip(&s.stack, Circle(50, 50, 30));
            CBrushSession brush(&s.stack, &kInk, nullptr);
            s.stack.DrawPolyPolygon(Star(50, 50, 48));
        }
        int inked = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Distances are taken from the pixel's centre. Those from 29 to 31 are not
                // checked, since the circle's soft edge may run through such pixels.
                const double d = std::hypot(x + 0.5 - 50, y + 0.5 - 50);
                if (d > 31) {
                    ASSERT_EQ(s.At(x, y), 0xFFFFFFFFu) << x << "," << y;
                } else if (d < 29 && InStar(x + 0.5, y + 0.5, mode == PolyFill_Alternate) &&
                           InStar(x - 1, y - 1, mode == PolyFill_Alternate) &&
                           InStar(x + 2, y + 2, mode == PolyFill_Alternate) &&
                           InStar(x + 2, y - 1, mode == PolyFill_Alternate) &&
                           InStar(x - 1, y + 2, mode == PolyFill_Alternate)) {
                    // Only pixels whose centre and four points one unit beyond their corners are
                    // all in the star get here, so its soft edges cannot upset the exact
                    // comparison.
                    EXPECT_EQ(s.At(x, y), 0xFF000000u) << x << "," << y;
                    ++inked;
                }
            }
        // Without this the test would pass even if the conditions above let no pixel through to be
        // checked.
        EXPECT_GT(inked, 500);
        // The middle of the star: a hole by even-odd, ink by winding.
        EXPECT_EQ(s.At(50, 50), mode == PolyFill_Alternate ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

TEST(QuarnGDIClipArea, AreaFillModeDecidesWhatTheClipLetsThrough)
{
    const CRect whole(0, 0, kSize, kSize);
    for (const TagPolyFillMode mode : { PolyFill_Alternate, PolyFill_Winding }) {
        SCOPED_TRACE(mode);
        Scene s;
        {
            // Here the mode goes with the clip, and the shape drawn is a plain rectangle over
            // everything, so the star seen is the clip's doing alone.
            CClipSession clip(&s.stack, Star(50, 50, 48), mode);
            CBrushSession brush(&s.stack, &kInk, nullptr);
            s.stack.DrawRectangle(whole);
        }
        EXPECT_EQ(s.At(50, 50), mode == PolyFill_Alternate ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(s.At(50, 8), 0xFF000000u);      // the top point
        EXPECT_EQ(s.At(2, 2), 0xFFFFFFFFu);       // outside the star
        EXPECT_EQ(s.At(50, 95), 0xFFFFFFFFu);     // between the two lower points
    }
}

TEST(QuarnGDIClipArea, NestedClipsIntersectAndPopsRestore)
{
    Scene s;
    CBrushSession brush(&s.stack, &kInk, nullptr);
    const CRect whole(0, 0, kSize, kSize);
    {
        CClipSession circle(&s.stack, Circle(50, 50, 30));
        {
            CClipSession right(&s.stack, CRect(50, 0, kSize, kSize));
            {
                // An area inside a rectangle inside an area: all three hold.
                CClipSession lower(&s.stack, RectRing(0, 50, kSize, kSize));
                // The circle, the half right of x = 50 and the half below y = 50 leave a quarter
                // disc to be inked.
                s.stack.DrawRectangle(whole);
            }
        }
        EXPECT_EQ(s.At(60, 60), 0xFF000000u);
        // Each point fails a different way: left of the rectangle, above the lower half, far
        // outside the circle, and (79, 79), which is inside the circle's bounding box but about 41
        // from its centre. The last would be inked if the clip were only a box.
        for (const CPoint p : { CPoint(40, 60), CPoint(60, 40), CPoint(95, 95), CPoint(79, 79) })
            EXPECT_EQ(s.At(p.x, p.y), 0xFFFFFFFFu) << p.x << "," << p.y;
        // Popped back to the circle alone.
        s.stack.DrawRectangle(whole);
        // Both inner clips shut this point out, so ink here shows that they are gone, while the
        // next point shows that the circle still holds.
        EXPECT_EQ(s.At(40, 40), 0xFF000000u);
        EXPECT_EQ(s.At(5, 5), 0xFFFFFFFFu);
    }
    // All popped: the whole canvas.
    s.stack.DrawRectangle(whole);
    EXPECT_EQ(s.At(5, 5), 0xFF000000u);
    // A pop too many changes nothing.
    s.stack.PopClip();
    EXPECT_EQ(s.stack.GetDeviceClip(), whole);
}

TEST(QuarnGDIClipArea, EmptyAreaShowsNothingAndEdgesAreSoft)
{
    Scene s;
    CBrushSession brush(&s.stack, &kInk, nullptr);
    {
        // An area without curves lets nothing through; it does not mean that there is no clip.
        CClipSession none(&s.stack, Q2DPolyCurve());
        s.stack.DrawRectangle(CRect(0, 0, kSize, kSize));
    }
    EXPECT_EQ(s.At(50, 50), 0xFFFFFFFFu);
    {
        // Half of a pixel column inside: half the ink.
        Q2DPolyPolygon half;
        Q2DArrayPoint pts;
        pts.Add(0, 0);
        pts.Add(21, 0);
        pts.Add(21, kSize);
        pts.Add(0, kSize);
        // The scale has to be in force before the clip is pushed, because the clip is placed
        // through it: 21 units become 10.5 pixels. Column 9 is then wholly inside, column 10 half
        // and column 11 outside.
        CTransformSession scale(&s.stack, Q2DLtScale(0.5, 1));
        CClipSession clip(&s.stack, Q2DPolyPolygon(pts));
        // Twice the canvas width, as the scale halves it; the right edge seen is therefore the
        // clip's and not the rectangle's.
        s.stack.DrawRectangle(CRect(0, 0, 2 * kSize, kSize));
    }
    EXPECT_TRUE(Near(Green(s.At(10, 50)), 128, 2)) << Green(s.At(10, 50));
    EXPECT_EQ(s.At(9, 50), 0xFF000000u);
    EXPECT_EQ(s.At(11, 50), 0xFFFFFFFFu);
}

TEST(QuarnGDIClipArea, VectorContextsHearOfAreas)
{
    struct Recorder : CVectorRC {
        int depth = 0, begun = 0;
        // Starts as the mode the test does not use, so that finding winding later proves it was
        // passed on.
        TagPolyFillMode mode = PolyFill_Alternate;
        CRect box;
        void BeginClip(const Q2DPolyCurve &curves, TagPolyFillMode m) override
        {
            ++depth;
            ++begun;
            mode = m;
            box = curves.GetBBox();
        }
        void EndClip() override { --depth; }
    } rec;
    CRenderContextStack stack(&rec);
    CTransformSession move(&stack, Q2DLtTranslate(100, 0));
    {
        CClipSession area(&stack, Circle(50, 50, 30), PolyFill_Winding);
        CClipSession rect(&stack, CRect(0, 0, 10, 10));  // rectangles are the stack's own
        EXPECT_EQ(rec.depth, 1);
    }
    EXPECT_EQ(rec.depth, 0);
    // Counts the calls ever made, so a rectangle that was begun and ended again would still show.
    EXPECT_EQ(rec.begun, 1);
    EXPECT_EQ(rec.mode, PolyFill_Winding);
    // The circle spans 20 to 80 and the transform moves it by 100, so the context is given the
    // area already transformed.
    EXPECT_TRUE(Near(rec.box.left, 120, 1) && Near(rec.box.right, 180, 1)) << rec.box.left << " " << rec.box.right;
}

TEST(QuarnGDIRecolour, BitmapsShowTheirBrightnessInTheColour)
{
    // A picture of black, mid grey and white runs, drawn pixel for pixel.
    Kernel::CPtr<CLtBitmap> picture(new CLtBitmap(30, 1, 32));
    auto *row = reinterpret_cast<DWORD *>(picture->GetBits(CPoint(0, 0)));
    for (int x = 0; x < 30; ++x) row[x] = x < 10 ? 0xFF000000u : x < 20 ? 0xFF808080u : 0xFFFFFFFFu;
    // With a colour set, each channel goes from the colour at black to 255 at white. For red, the
    // mid grey keeps 255 in red and gets 0x80 in green and blue.
    const struct {
        bool recolour;
        DWORD left, middle, right;
    } cases[] = {
        { false, 0xFF000000u, 0xFF808080u, 0xFFFFFFFFu },
        { true, 0xFFFF0000u, 0xFFFF8080u, 0xFFFFFFFFu },  // red to white
    };
    const CRGBColour red(RGB(255, 0, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recolour);
        CBitmapRC rc;
        ASSERT_TRUE(rc.Create(30, 10));
        CRenderContextStack stack(&rc);
        {
            CRecolourSession recolour(&stack, c.recolour ? &red : nullptr);
            stack.DrawBitmap(*picture, CRect(0, 0, 30, 10));
        }
        // The samples sit in the middle of each run of ten pixels, away from where two runs meet.
        for (const auto &[x, want] : { std::pair { 5, c.left }, std::pair { 15, c.middle }, std::pair { 25, c.right } }) {
            const DWORD p = rc.GetPixel(x, 5);
            EXPECT_TRUE(Near(Red(p), Red(want), 2) && Near(Green(p), Green(want), 2) && Near(Blue(p), Blue(want), 2))
                << x << " " << std::hex << p;
        }
        COLORREF colour = 0;
        // The session has ended, so no colour remains set, whether or not one was given.
        EXPECT_FALSE(stack.GetRecolour(colour));
    }
}

}  // namespace cliptest

// The tracer on small pictures drawn pixel by pixel: how many areas each
// gives, the outline of each, that every picture finishes, and the metafile
// played back showing each area in its colour.
#include "dialogs/trace/BitmapTracer.h"

#include "../../../platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <vnimaging.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A picture of 32-bit pixels whose colours a function gives (alpha 255
// unless it says otherwise).
struct Picture {
    IMGBITMAPHANDLE bitmap {};
    Picture(int width, int height, const std::function<COLORREF(int, int)>& colour,
            const std::function<BYTE(int, int)>& alpha = {})
    {
        ImgInitBitmapHandle(&bitmap);
        EXPECT_EQ(ImgCreateBitmap(&bitmap, width, height, 32), IMG_SUCCESS);
        bitmap.Order = IMG_ORDER_BGR;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                BYTE* p = ImgGetRow(&bitmap, y) + x * 4;
                const COLORREF c = colour(x, y);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                p[3] = alpha ? alpha(x, y) : 255;
            }
    }
    ~Picture() { ImgFreeBitmap(&bitmap); }
};

struct Traced {
    int count;
    std::vector<CBitmapTracer::Shape> shapes;
    HMETAFILE metafile;
};

Traced TraceOf(Picture& picture, int tolerance, int filter = 1, HWND progress = nullptr)
{
    CBitmapTracer tracer(filter, tolerance);
    HMETAFILE metafile = tracer.Trace(picture.bitmap, progress);
    return { tracer.GetPolygonCount(), tracer.GetShapes(), metafile };
}

std::vector<POINT> Square(int x, int y, int w, int h) { return { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } }; }

bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

std::string Describe(const std::vector<POINT>& points)
{
    std::string text;
    for (const POINT& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// The metafile played into a white bitmap of the picture's size, one unit a
// pixel.
std::vector<COLORREF> Played(HMETAFILE metafile, int width, int height)
{
    Surface surface(width, height);
    ::SetMapMode(surface.dc(), MM_ANISOTROPIC);
    ::SetViewportExtEx(surface.dc(), width, height, nullptr);
    ::SetWindowExtEx(surface.dc(), width, height, nullptr);
    ::PlayMetaFile(surface.dc(), metafile);
    ::GdiFlush();
    std::vector<COLORREF> pixels;
    for (const uint32_t p : surface.Pixels())
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return pixels;
}

} // namespace

// One colour is one area: the whole picture's rectangle.
TEST(BitmapTracer, OneColourGivesOneRectangle)
{
    for (const auto& [w, h] : { std::pair { 7, 5 }, std::pair { 1, 1 }, std::pair { 1, 9 } }) {
        Picture picture(w, h, [](int, int) { return RGB(200, 40, 10); });
        const Traced traced = TraceOf(picture, 0, 3);
        ASSERT_EQ(traced.count, 1) << w << " x " << h;
        EXPECT_TRUE(SamePoints(traced.shapes[0].points, Square(0, 0, w, h))) << Describe(traced.shapes[0].points);
        EXPECT_EQ(traced.shapes[0].colour, RGB(200, 40, 10));
        ::DeleteMetaFile(traced.metafile);
    }
}

// The tolerance is measured from the seed: neighbours 1 apart part at 0 and
// join at 1, and a smooth ramp splits into bands of tolerance + 1 values.
TEST(BitmapTracer, ToleranceFromTheSeedSetsTheAreas)
{
    struct Case {
        const char* what;
        int width;
        std::function<COLORREF(int, int)> colour;
        int tolerance;
        int areas;
    };
    const auto halves = [](int x, int) { return x < 4 ? RGB(100, 100, 100) : RGB(100, 101, 100); };
    const auto ramp = [](int x, int) { return RGB(x, x, x); };
    const Case cases[] = {
        { "one green step apart, tolerance 0", 8, halves, 0, 2 },
        { "one green step apart, tolerance 1", 8, halves, 1, 1 },
        { "a ramp of 256 greys, tolerance 10: bands of 11", 256, ramp, 10, 24 },
        { "a ramp of 256 greys, tolerance 0: one a grey", 256, ramp, 0, 256 },
        { "a ramp of 256 greys, tolerance 255", 256, ramp, 255, 1 },
    };
    for (const Case& c : cases) {
        Picture picture(c.width, 3, c.colour);
        const Traced traced = TraceOf(picture, c.tolerance);
        EXPECT_EQ(traced.count, c.areas) << c.what;
        if (c.width == 256 && c.tolerance == 10) {
            EXPECT_TRUE(SamePoints(traced.shapes[1].points, Square(11, 0, 11, 3))) << Describe(traced.shapes[1].points);
            EXPECT_EQ(traced.shapes[1].colour, RGB(11, 11, 11)) << "the seed's colour";
        }
        ::DeleteMetaFile(traced.metafile);
    }
}

// A transparent seed takes the connected transparent pixels whatever their
// colour; an opaque seed never takes a transparent pixel of its colour.
TEST(BitmapTracer, TransparentPixelsMakeTheirOwnAreas)
{
    // Columns 0-2 transparent (mixed colours), 3-5 opaque red; the colour of
    // column 2 is the red.
    Picture picture(
        6, 4, [](int x, int y) { return x < 2 ? RGB(x * 90, y * 60, 5) : RGB(250, 0, 0); },
        [](int x, int) { return BYTE(x < 3 ? 0 : 255); });
    const Traced traced = TraceOf(picture, 0);
    ASSERT_EQ(traced.count, 2);
    EXPECT_TRUE(SamePoints(traced.shapes[0].points, Square(0, 0, 3, 4))) << Describe(traced.shapes[0].points);
    EXPECT_EQ(traced.shapes[0].colour, RGB(0, 0, 5)) << "drawn in the seed's colour";
    EXPECT_TRUE(SamePoints(traced.shapes[1].points, Square(3, 0, 3, 4))) << Describe(traced.shapes[1].points);
    ::DeleteMetaFile(traced.metafile);
}

// A lone pixel is a unit square drawn over the field around it; a ring's
// outline is its outer border, and what its hole holds lies over it.
TEST(BitmapTracer, SinglePixelsAndHolesLieOverWhatSurroundsThem)
{
    Picture lone(5, 5, [](int x, int y) { return x == 2 && y == 3 ? RGB(0, 0, 0) : RGB(255, 255, 0); });
    Traced traced = TraceOf(lone, 0);
    ASSERT_EQ(traced.count, 2);
    EXPECT_TRUE(SamePoints(traced.shapes[0].points, Square(0, 0, 5, 5))) << Describe(traced.shapes[0].points);
    EXPECT_TRUE(SamePoints(traced.shapes[1].points, Square(2, 3, 1, 1))) << Describe(traced.shapes[1].points);
    ::DeleteMetaFile(traced.metafile);
    // The median filter of 3 flattens the speck first.
    Picture smoothed(5, 5, [](int x, int y) { return x == 2 && y == 3 ? RGB(0, 0, 0) : RGB(255, 255, 0); });
    traced = TraceOf(smoothed, 0, 3);
    EXPECT_EQ(traced.count, 1);
    ::DeleteMetaFile(traced.metafile);

    // An L: the border turns at every corner, the inner one too.
    Picture ell(4, 4, [](int x, int y) { return x < 2 || y >= 2 ? RGB(0, 0, 200) : RGB(0, 200, 0); });
    traced = TraceOf(ell, 0);
    ASSERT_EQ(traced.count, 2);
    EXPECT_TRUE(SamePoints(traced.shapes[0].points, { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 4, 2 }, { 4, 4 }, { 0, 4 } }))
        << Describe(traced.shapes[0].points);
    ::DeleteMetaFile(traced.metafile);

    // Pixels touching only at a corner are not one area.
    Picture diagonal(2, 2, [](int x, int y) { return x == y ? RGB(9, 9, 9) : RGB(250, 250, 250); });
    traced = TraceOf(diagonal, 0);
    EXPECT_EQ(traced.count, 4);
    ::DeleteMetaFile(traced.metafile);
}

// Pictures that make a fill go back and forth finish, each pixel taken once.
TEST(BitmapTracer, ASpiralAndACheckerboardFinish)
{
    // A one-pixel-wide dark path winding in from the edge of a 41 x 41 light
    // field.
    const int n = 41;
    std::vector<bool> path(size_t(n) * n, false);
    {
        // Arms of n - 3 steps, three of them, then two of each length 2 less:
        // parallel arms keep one light pixel between them.
        static constexpr int kStep[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
        int x = 1, y = 1, heading = 0;
        path[size_t(y) * n + x] = true;
        std::vector<int> arms { n - 3, n - 3 };
        for (int length = n - 3; length > 0; length -= 2) {
            arms.push_back(length);
            arms.push_back(length);
        }
        arms.erase(arms.begin() + 3);
        for (const int length : arms) {
            for (int i = 0; i < length; ++i) {
                x += kStep[heading][0];
                y += kStep[heading][1];
                path[size_t(y) * n + x] = true;
            }
            heading = (heading + 1) % 4;
        }
    }
    Picture spiral(n, n, [&](int x, int y) { return path[size_t(y) * n + x] ? RGB(20, 20, 20) : RGB(230, 230, 230); });
    Traced traced = TraceOf(spiral, 0);
    // The light corridor and the dark path are one area each.
    EXPECT_EQ(traced.count, 2);
    ASSERT_EQ(traced.shapes.size(), 2u);
    EXPECT_TRUE(SamePoints(traced.shapes[0].points, Square(0, 0, n, n))) << Describe(traced.shapes[0].points);
    EXPECT_EQ(traced.shapes[1].colour, RGB(20, 20, 20));
    ::DeleteMetaFile(traced.metafile);

    Picture board(32, 32, [](int x, int y) { return (x + y) % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    traced = TraceOf(board, 0);
    EXPECT_EQ(traced.count, 32 * 32);
    for (const auto& shape : traced.shapes)
        ASSERT_EQ(shape.points.size(), 4u) << "every square its own";
    ::DeleteMetaFile(traced.metafile);
}

// The metafile, played back at one unit a pixel, shows every area's inside
// in its colour; the progress bar ends at 0 after running to the pixel count.
TEST(BitmapTracer, TheMetafileShowsEachAreaInItsColourAndProgressEndsAtZero)
{
    // Four blocks, one with a hole holding a fifth colour.
    const auto colour = [](int x, int y) {
        if (x >= 3 && x < 6 && y >= 3 && y < 5)
            return RGB(255, 0, 255);
        if (x < 9)
            return y < 8 ? RGB(200, 0, 0) : RGB(0, 150, 0);
        return y < 8 ? RGB(0, 0, 220) : RGB(250, 250, 0);
    };
    Picture picture(16, 12, colour);
    HWND progress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr,
                                      nullptr);
    ASSERT_NE(progress, nullptr);
    const Traced traced = TraceOf(picture, 0, 1, progress);
    EXPECT_EQ(traced.count, 5);
    EXPECT_EQ(::SendMessage(progress, PBM_GETRANGE, FALSE, 0), 16 * 12);
    EXPECT_EQ(::SendMessage(progress, PBM_GETPOS, 0, 0), 0);
    ::DestroyWindow(progress);

    const std::vector<COLORREF> played = Played(traced.metafile, 16, 12);
    int checked = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // The pen's unit along an area's right and lower border reaches
            // over the first column or row beyond: the insides count, the
            // pixels whose eight neighbours share their colour.
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && x + dx >= 0 && y + dy >= 0 && x + dx < 16 && y + dy < 12 &&
                             colour(x + dx, y + dy) == colour(x, y);
            if (!inside)
                continue;
            ++checked;
            EXPECT_EQ(played[size_t(y) * 16 + x], colour(x, y)) << x << ", " << y;
        }
    EXPECT_GT(checked, 70);
    ::DeleteMetaFile(traced.metafile);
}

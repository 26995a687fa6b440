// The screen context: redraws only its invalid region, tile by tile; scrolls
// its buffer; tiles drawn on several threads give the pixels of one; device
// sessions draw feedback that a second drawing erases;
// the local context copies itself to a DC.
#include <vngdi.h>
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <cmath>
#include <sched.h>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// A renderer that draws a rectangle of a fill over the whole layout.
class CFillRenderer : public CRenderer {
public:
    CFillRenderer(const CFill &fill, const CFill *transparency, const CRect &rect)
        : m_fill(fill), m_transparency(transparency), m_rect(rect)
    {
    }
    void Render(CRenderContextStack *pStack) override
    {
        ++calls;
        tiles.push_back(pStack->GetContext()->GetClipRect());
        CBrushSession brush(pStack, &m_fill, m_transparency);
        pStack->DrawRectangle(m_rect);
    }
    int calls = 0;
    std::vector<CRect> tiles;  // the clip of each call

private:
    const CFill &m_fill;
    const CFill *m_transparency;
    CRect m_rect;
};

// A half-transparent black over the whole layout.
struct CHalfBlack {
    CHalfBlack() { half.SetLevel(128); }
    const CFillSolid black { RGB(0, 0, 0) };
    CTransparencyFlat half;
    CFillRenderer renderer { black, &half, CRect(-1000, -1000, 1000, 1000) };
};

// Ellipses of blended colours drawn at once by the workers, then a frame
// over them on the calling thread; or all in one Render.
class CPassRenderer : public CRenderer {
public:
    explicit CPassRenderer(bool concurrent) : m_concurrent(concurrent) {}
    void Render(CRenderContextStack *pStack) override
    {
        Shapes(pStack);
        Frame(pStack);
    }
    bool BeginConcurrentRender() override { return m_concurrent; }
    void RenderPass(CRenderContextStack *pStack, int pass) override
    {
        if (pass == 0) {
            {
                std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
            }
            if (throwOnPass0) throw std::runtime_error("tile");
            Shapes(pStack);
        } else {
            Frame(pStack);
        }
    }
    void EndConcurrentRender() override { ++ended; }

    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> ended { 0 };
    bool throwOnPass0 = false;

private:
    void Shapes(CRenderContextStack *pStack)
    {
        for (int i = 0; i < 40; ++i) {
            const CFillSolid fill(RGB(37 * i % 256, 91 * i % 256, 53 * i % 256));
            CTransparencyFlat level;
            level.SetLevel(120 + i * 3);
            CBrushSession brush(pStack, &fill, &level);
            auto *ellipse = new Q2DCurve;
            ellipse->AppendEllipse(40 + i % 7, 27 + i % 5, 0, 36000, 7 * i + 20, (i * 29) % 180 + 17);
            ellipse->AddClose();
            Q2DPolyCurve curves;
            curves.Add(ellipse);
            pStack->DrawPolyCurve(curves);
        }
    }
    void Frame(CRenderContextStack *pStack)
    {
        const CFillSolid black(RGB(0, 0, 0));
        CBrushSession brush(pStack, &black, nullptr);
        pStack->DrawRectangle(CRect(0, 0, 300, 3));
    }
    bool m_concurrent;
};

DWORD At(const CScreenRC &rc, int x, int y) { return Pixel(*rc.GetBitmap(), x, y); }

bool Same(DWORD a, DWORD b, int tol = 0)
{
    return Near(Red(a), Red(b), tol) && Near(Green(a), Green(b), tol) && Near(Blue(a), Blue(b), tol);
}

std::vector<DWORD> Pixels(const CScreenRC &rc)
{
    std::vector<DWORD> out;
    const CLtBitmap &b = *rc.GetBitmap();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(Pixel(b, x, y));
    return out;
}

const DWORD kOld = 0xFFC04020;  // what the buffer held before the update

}  // namespace

TEST(QuarnGDIScreenRC, TilesTakeTheShapeAskedAndStillDrawEachPixelOnce)
{
    // Wide and tall tiles keep the square tile's area, span the update in
    // columns of even width, and blend each invalid pixel exactly once;
    // near square stays square.
    const struct {
        double aspect;
        int width, height;  // of the largest tile
    } cases[] = {
        { 1.0, 16, 16 }, { 1.3, 16, 16 }, { 4.0, 34, 8 }, { 100.0, 100, 4 }, { 0.25, 9, 32 },
        { std::nan(""), 16, 16 }, { -2.0, 16, 16 }, { 0.0, 16, 16 },
    };
    for (const auto &c : cases) {
        CScreenRC screen;
        ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 120, 80)));
        screen.SetTileSize(16);
        screen.SetTileAspect(c.aspect);
        screen.Erase(RGB(0xC0, 0x40, 0x20));
        screen.RemoveInvalidRegions();
        CHalfBlack paint;
        screen.SetRenderer(&paint.renderer);
        screen.AddInvalidDeviceRect(CRect(10, 3, 110, 70), FALSE);
        ASSERT_TRUE(screen.UpdateInvalidRegions());
        int width = 0, height = 0;
        for (const CRect &tile : paint.renderer.tiles) {
            width = std::max(width, int(tile.Width()));
            height = std::max(height, int(tile.Height()));
        }
        EXPECT_EQ(width, c.width) << c.aspect;
        EXPECT_EQ(height, c.height) << c.aspect;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool in = x >= 10 && x < 110 && y >= 3 && y < 70;
                ASSERT_TRUE(Same(At(screen, x, y), in ? 0xFF602010 : kOld, 2))
                    << c.aspect << ": " << x << "," << y << " " << std::hex << At(screen, x, y);
            }
    }
}

TEST(QuarnGDIScreenRC, UpdateChangesOnlyTheInvalidRegion)
{
    // An L-shaped region of two overlapping rectangles over small tiles: a
    // half-transparent black is blended exactly once inside it, nothing
    // changes outside, and the erased part shows the erase colour beneath.
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 120, 80)));
    screen.SetTileSize(16);
    screen.Erase(RGB(0xC0, 0x40, 0x20));
    // A new buffer is all invalid; this test starts from a drawn one.
    EXPECT_EQ(screen.GetInvalidBounds(), CRect(0, 0, 120, 80));
    EXPECT_TRUE(screen.IsPixelInvalid(0, 0) && screen.IsPixelInvalid(119, 79));
    screen.RemoveInvalidRegions();
    screen.SetEraseColour(RGB(255, 255, 255));
    CHalfBlack paint;
    CFillRenderer &renderer = paint.renderer;
    const CFillSolid &black = paint.black;
    screen.SetRenderer(&renderer);
    screen.AddInvalidDeviceRect(CRect(10, 10, 70, 30), FALSE);
    screen.AddInvalidDeviceRect(CRect(50, 10, 70, 60), FALSE);
    screen.AddInvalidDeviceRect(CRect(90, 50, 110, 70), TRUE);
    EXPECT_EQ(screen.GetInvalidBounds(), CRect(10, 10, 110, 70));
    ASSERT_TRUE(screen.UpdateInvalidRegions());
    EXPECT_FALSE(screen.HasInvalidRegions());
    EXPECT_GT(renderer.calls, 1);  // tile by tile

    const DWORD once = 0xFF602010;  // half black over the old pixels
    const DWORD overWhite = 0xFF7F7F7F;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inL = (x >= 10 && x < 70 && y >= 10 && y < 30) || (x >= 50 && x < 70 && y >= 10 && y < 60);
            const bool inErased = x >= 90 && x < 110 && y >= 50 && y < 70;
            const DWORD want = inL ? once : inErased ? overWhite : kOld;
            ASSERT_TRUE(Same(At(screen, x, y), want, 2)) << x << "," << y << " " << std::hex << At(screen, x, y);
        }
    // Nothing left: a second update draws nothing.
    EXPECT_FALSE(screen.UpdateInvalidRegions());

    // A device clip the owner set bounds updates and stays set.
    screen.SetClipRect(CRect(0, 0, 20, 80));
    screen.Erase(RGB(255, 255, 255));
    EXPECT_EQ(screen.GetClipRect(), CRect(0, 0, 20, 80));
    screen.RemoveInvalidRegions();
    screen.InvalidateAll(FALSE);
    screen.SetEraseColour(RGB(255, 255, 255));
    CTransparencyNone opaque;
    CFillRenderer inkOnly(black, &opaque, CRect(-1000, -1000, 1000, 1000));
    ASSERT_TRUE(screen.UpdateInvalidRegions(&inkOnly));
    EXPECT_TRUE(Same(At(screen, 19, 40), 0xFF000000));
    EXPECT_TRUE(Same(At(screen, 20, 40), 0xFFFFFFFF));
    EXPECT_EQ(screen.GetClipRect(), CRect(0, 0, 20, 80));
}

TEST(QuarnGDIScreenRC, WorldRectanglesGoThroughTheStackTransform)
{
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 100, 100)));
    screen.RemoveInvalidRegions();
    // Layout to window: a tenth; a pushed world transform moves by 200.
    screen.SetViewTransform(Q2DLtGeneral(0.1, 0, 0, 0, 0.1, 0));
    {
        CTransformSession move(&screen, Q2DLtGeneral(1, 0, 200, 0, 1, 100));
        screen.AddInvalidRect(CRect(0, 0, 100, 100));
    }
    EXPECT_EQ(screen.GetInvalidBounds(), CRect(20, 10, 30, 20));
    screen.RemoveInvalidRegions();
    // Points between world and the DC, which lies at the target point.
    screen.SetTarget(CPoint(5, 7));
    CLocalScreenRC window(CRect(0, 0, 10, 10));
    screen.AttachDeviceDC(window.GetBitmapDC());
    POINT p[2] = { { 100, 200 }, { 0, 0 } };
    ASSERT_TRUE(screen.LPtoDP(p, 2));
    EXPECT_EQ(p[0].x, 15);
    EXPECT_EQ(p[0].y, 27);
    EXPECT_EQ(p[1].x, 5);
    ASSERT_TRUE(screen.DPtoLP(p, 2));
    EXPECT_EQ(p[0].x, 100);
    EXPECT_EQ(p[0].y, 200);
    screen.DetachDeviceDC();
    EXPECT_FALSE(screen.HasInvalidRegions());
}

TEST(QuarnGDIScreenRC, ScrollMovesPixelsAndInvalidatesTheUncoveredStrips)
{
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 60, 40)));
    screen.Erase(RGB(255, 255, 255));
    screen.RemoveInvalidRegions();
    const CFillSolid black(RGB(0, 0, 0));
    {
        CBrushSession brush(&screen, &black, nullptr);
        screen.DrawRectangle(CRect(10, 10, 20, 20));
    }
    // Pending invalid pixels travel with the picture.
    screen.AddInvalidDeviceRect(CRect(30, 30, 32, 32), FALSE);
    screen.Scroll(7, -4);
    EXPECT_TRUE(Same(At(screen, 17, 6), 0xFF000000));
    EXPECT_TRUE(Same(At(screen, 26, 15), 0xFF000000));
    EXPECT_TRUE(Same(At(screen, 16, 6), 0xFFFFFFFF));
    EXPECT_TRUE(Same(At(screen, 27, 15), 0xFFFFFFFF));
    EXPECT_TRUE(screen.IsPixelInvalid(37, 26));
    EXPECT_FALSE(screen.IsPixelInvalid(30, 30));
    // The strips: seven columns at the left, four rows at the bottom.
    for (int y = 0; y < 40; ++y) EXPECT_TRUE(screen.IsPixelInvalid(0, y) && screen.IsPixelInvalid(6, y)) << y;
    for (int x = 0; x < 60; ++x) EXPECT_TRUE(screen.IsPixelInvalid(x, 36) && screen.IsPixelInvalid(x, 39)) << x;
    EXPECT_FALSE(screen.IsPixelInvalid(7, 35));
    EXPECT_FALSE(screen.IsPixelInvalid(59, 0));

    // A scroll past the size invalidates everything.
    screen.RemoveInvalidRegions();
    screen.Scroll(0, 40);
    EXPECT_EQ(screen.GetInvalidBounds(), CRect(0, 0, 60, 40));
}

TEST(QuarnGDIScreenRC, ResizeKeepsWhatBothSizesShow)
{
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 40, 30)));
    screen.Erase(RGB(0, 0, 255));
    screen.RemoveInvalidRegions();
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 50, 20)));
    EXPECT_TRUE(Same(At(screen, 39, 19), 0xFF0000FF));
    EXPECT_TRUE(screen.IsPixelInvalid(40, 0));
    EXPECT_FALSE(screen.IsPixelInvalid(39, 19));
    // A size no bitmap can have is refused and the buffer stays as it was;
    // scrolls of any size are taken.
    EXPECT_FALSE(screen.SetScreenRect(CRect(0, 0, 60000, 60000)));
    EXPECT_EQ(screen.GetDeviceRect(), CRect(0, 0, 50, 20));
    screen.Scroll(INT_MIN, INT_MAX);
    EXPECT_EQ(screen.GetInvalidBounds(), CRect(0, 0, 50, 20));
    // Sizes below one pixel become one.
    ASSERT_TRUE(screen.SetScreenRect(CRect(5, 5, 5, 5)));
    EXPECT_EQ(screen.GetDeviceRect(), CRect(0, 0, 1, 1));
}

TEST(QuarnGDIScreenRC, InvertingSessionDrawnTwiceLeavesThePixels)
{
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 80, 60)));
    // A graded background, so that any change shows.
    CFillLinear ramp;
    ramp.SetControls(CPoint(0, 0), CPoint(80, 0));
    {
        CBrushSession brush(&screen, &ramp, nullptr);
        screen.DrawRectangle(CRect(0, 0, 80, 60));
    }
    const std::vector<DWORD> before = Pixels(screen);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    auto feedback = [&] {
        CDeviceSession session(&screen, pen, nullptr, R2_NOTXORPEN);
        screen.DrawRectangle(CRect(10, 10, 50, 40));
        Q2DArrayPoint zigzag;
        zigzag.Add(5, 55);
        zigzag.Add(30, 5);
        zigzag.Add(75, 50);
        screen.DrawPolyline(zigzag);
    };
    // Without a DC to draw on, feedback goes nowhere.
    feedback();
    EXPECT_EQ(Pixels(screen), before);

    ASSERT_NE(screen.AttachBitmapDC(), nullptr);
    feedback();
    const std::vector<DWORD> shown = Pixels(screen);
    EXPECT_NE(shown, before);
    EXPECT_NE(At(screen, 30, 10), before[10 * 80 + 30]);  // on the rectangle's top edge
    feedback();
    EXPECT_EQ(Pixels(screen), before);
    screen.ReleaseBitmapDC();
    ::DeleteObject(pen);
}

TEST(QuarnGDIScreenRC, FeedbackGoesToTheDeviceDCNotTheBuffer)
{
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 40, 40)));
    screen.Erase(RGB(255, 255, 255));
    const std::vector<DWORD> buffer = Pixels(screen);
    // The window: a DC over a bitmap of its own.
    CLocalScreenRC window(CRect(0, 0, 40, 40));
    window.Erase(RGB(255, 255, 255));
    screen.AttachBitmapDC();
    screen.AttachDeviceDC(window.GetBitmapDC());
    screen.SetTarget(CPoint(0, 0));
    {
        CDeviceSession session(&screen, static_cast<HPEN>(::GetStockObject(BLACK_PEN)), nullptr, R2_COPYPEN);
        screen.DrawLine(CPoint(5, 20), CPoint(35, 20));
    }
    EXPECT_EQ(Pixels(screen), buffer);
    EXPECT_TRUE(Same(Pixel(*window.GetBitmap(), 20, 20), 0xFF000000));
    EXPECT_EQ(screen.DetachDeviceDC(), window.GetBitmapDC());
    screen.ReleaseBitmapDC();
}

TEST(QuarnGDIScreenRC, LocalContextDrawsInItsDCsCoordinatesAndCopiesItself)
{
    // A list item's rectangle of a 60 x 60 DC: drawing in DC coordinates
    // lands in the buffer, and UpdateDC puts it back at the rectangle.
    CLocalScreenRC target(CRect(0, 0, 60, 60));
    target.Erase(RGB(0, 255, 0));
    CLocalScreenRC item(target.GetBitmapDC(), CRect(10, 20, 50, 40));
    EXPECT_TRUE(Same(Pixel(*item.GetBitmap(), 0, 0), 0xFFFFFFFF));  // starts white, drawn
    EXPECT_FALSE(item.HasInvalidRegions());
    const CFillSolid red(RGB(255, 0, 0));
    {
        CBrushSession brush(&item, &red, nullptr);
        item.DrawRectangle(CRect(10, 20, 30, 40));
    }
    // The device rectangle of black pen and null brush, as panes outline a page.
    {
        CDeviceSession outline(&item, static_cast<HPEN>(::GetStockObject(BLACK_PEN)), nullptr);
        item.DrawRectangle(CRect(35, 25, 45, 35));
    }
    EXPECT_TRUE(Same(Pixel(*item.GetBitmap(), 5, 5), 0xFFFF0000));
    EXPECT_TRUE(Same(Pixel(*item.GetBitmap(), 22, 2), 0xFFFFFFFF));
    EXPECT_TRUE(Same(Pixel(*item.GetBitmap(), 25, 5), 0xFF000000));  // the outline's top-left corner
    EXPECT_TRUE(Same(Pixel(*item.GetBitmap(), 30, 10), 0xFFFFFFFF));     // inside it: no brush
    ASSERT_TRUE(item.UpdateDC());
    EXPECT_TRUE(Same(Pixel(*target.GetBitmap(), 15, 25), 0xFFFF0000));
    EXPECT_TRUE(Same(Pixel(*target.GetBitmap(), 47, 25), 0xFFFFFFFF));
    EXPECT_TRUE(Same(Pixel(*target.GetBitmap(), 40, 25), 0xFF000000));
    EXPECT_TRUE(Same(Pixel(*target.GetBitmap(), 5, 25), 0xFF00FF00));
    EXPECT_TRUE(Same(Pixel(*target.GetBitmap(), 15, 45), 0xFF00FF00));
}

TEST(QuarnGDIScreenRC, ColourContextPicksTheDrawingOverItsBackground)
{
    // A blue square and a half transparent red one; picking as the colour
    // picker does: the view transform moved so that the point is pixel 0, 0.
    class CTwoSquares : public CRenderer {
    public:
        void Render(CRenderContextStack *pStack) override
        {
            CBrushSession b1(pStack, &blue, nullptr);
            pStack->DrawRectangle(CRect(0, 0, 100, 100));
            CBrushSession b2(pStack, &red, &half);
            pStack->DrawRectangle(CRect(200, 0, 300, 100));
        }
        CFillSolid blue { RGB(0, 0, 255) };
        CFillSolid red { RGB(255, 0, 0) };
        CTransparencyFlat half;
    } scene;
    scene.half.SetLevel(128);
    struct Case {
        CPoint at;
        COLORREF want;
    };
    const CRGBColour grey(RGB(200, 200, 200));
    for (const Case c : { Case { CPoint(50, 50), RGB(0, 0, 255) }, Case { CPoint(250, 50), RGB(255, 127, 127) },
                          Case { CPoint(150, 50), RGB(255, 255, 255) } }) {
        for (const bool withBackground : { false, true }) {
            CColourRC rc;
            rc.AttachBitmapDC();
            rc.SetViewTransform(Q2DLtGeneral(1, 0, -c.at.x, 0, 1, -c.at.y));
            rc.AddInvalidRect(CRect(c.at.x, c.at.y, c.at.x + 1, c.at.y + 1));
            rc.UpdateInvalidRegions(&scene);
            CPickedColourStack *picked = rc.GetPickedColourStack();
            picked->SetBackground(withBackground ? &grey : nullptr);
            std::unique_ptr<CColour> colour(picked->GetBlended());
            ASSERT_TRUE(colour);
            COLORREF want = c.want;
            if (withBackground && c.at.x == 150) want = RGB(200, 200, 200);
            if (withBackground && c.at.x == 250) want = RGB(228, 100, 100);
            const COLORREF got = colour->GetRGB();
            EXPECT_TRUE(Near(GetRValue(got), GetRValue(want), 2) && Near(GetGValue(got), GetGValue(want), 2) &&
                        Near(GetBValue(got), GetBValue(want), 2))
                << c.at.x << " " << withBackground << std::hex << " " << got;
            rc.RemoveInvalidRegions();
            rc.ReleaseBitmapDC();
        }
    }
}

TEST(QuarnGDIScreenRC, TilesOnSeveralThreadsGiveThePixelsOfOne)
{
    // An update of a ragged region with an erased part, over small tiles:
    // one thread, or the tiles at once on several, or a renderer that will
    // not share: the same pixels.
    auto update = [](CRenderer &renderer, int threads) {
        CScreenRC screen;
        EXPECT_TRUE(screen.SetScreenRect(CRect(0, 0, 300, 200)));
        screen.SetTileSize(32);
        screen.SetRenderThreads(threads);
        screen.Erase(RGB(0xC0, 0x40, 0x20));
        screen.RemoveInvalidRegions();
        screen.AddInvalidDeviceRect(CRect(10, 0, 250, 130), FALSE);
        screen.AddInvalidDeviceRect(CRect(100, 60, 290, 190), TRUE);
        EXPECT_TRUE(screen.UpdateInvalidRegions(&renderer));
        EXPECT_FALSE(screen.HasInvalidRegions());
        return Pixels(screen);
    };
    CPassRenderer alone(true), shared(true), unshared(false);
    const std::vector<DWORD> one = update(alone, 1);
    EXPECT_TRUE(alone.threads.empty());
    EXPECT_EQ(update(shared, 4), one);
    // Held to one core, a screen draws its tiles on the calling thread.
    if (CScreenRC().GetRenderThreads() > 1) {
        EXPECT_EQ(shared.ended, 1);
        EXPECT_GT(shared.threads.size(), 1u);
    }
    EXPECT_EQ(update(unshared, 4), one);
    EXPECT_TRUE(unshared.threads.empty());
}

TEST(QuarnGDIScreenRC, AThreadHeldToOneCoreDrawsAndRunsAlone)
{
    // Held to one core, the default and a count asked for both come to
    // one thread: the tiles are drawn one by one and the jobs run on the
    // calling thread, with the pixels of any other count.
    cpu_set_t was;
    ASSERT_EQ(sched_getaffinity(0, sizeof(was), &was), 0);
    int core = 0;
    while (!CPU_ISSET(core, &was)) ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    auto update = [](CRenderer &renderer, int threads) {
        CScreenRC screen;
        EXPECT_TRUE(screen.SetScreenRect(CRect(0, 0, 300, 200)));
        screen.SetTileSize(32);
        screen.SetRenderThreads(threads);
        screen.InvalidateAll(TRUE);
        EXPECT_TRUE(screen.UpdateInvalidRegions(&renderer));
        return Pixels(screen);
    };
    CPassRenderer before(true);
    const std::vector<DWORD> pixels = update(before, 4);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    CScreenRC screen;
    const int byDefault = screen.GetRenderThreads();
    screen.SetRenderThreads(4);
    const int asked = screen.GetRenderThreads();
    std::set<std::thread::id> ran;
    std::mutex ranLock;
    screen.RunOnRenderThreads(64, [&](int) {
        std::lock_guard<std::mutex> hold(ranLock);
        ran.insert(std::this_thread::get_id());
    });
    CPassRenderer held(true);
    const std::vector<DWORD> heldPixels = update(held, 0);
    sched_setaffinity(0, sizeof(was), &was);
    EXPECT_EQ(byDefault, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ran, std::set<std::thread::id> { std::this_thread::get_id() });
    EXPECT_TRUE(held.threads.empty());
    EXPECT_EQ(heldPixels, pixels);
}

TEST(QuarnGDIScreenRC, ATileThatThrowsEndsTheUpdateWithTheError)
{
    if (CScreenRC().GetRenderThreads() < 2)
        GTEST_SKIP() << "held to one core: no tile is drawn on another thread";
    CScreenRC screen;
    ASSERT_TRUE(screen.SetScreenRect(CRect(0, 0, 200, 100)));
    screen.SetTileSize(32);
    screen.SetRenderThreads(4);
    screen.SetClipRect(CRect(0, 0, 150, 100));
    CPassRenderer renderer(true);
    renderer.throwOnPass0 = true;
    screen.InvalidateAll(TRUE);
    EXPECT_THROW(screen.UpdateInvalidRegions(&renderer), std::runtime_error);
    EXPECT_EQ(renderer.ended, 1);
    EXPECT_EQ(screen.GetClipRect(), CRect(0, 0, 150, 100));
    // The screen and its workers serve the next update.
    renderer.throwOnPass0 = false;
    screen.InvalidateAll(TRUE);
    EXPECT_TRUE(screen.UpdateInvalidRegions(&renderer));
}

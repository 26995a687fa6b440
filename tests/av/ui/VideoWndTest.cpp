// Video windows: where the picture goes (pixel aspect ratio, zoom, centring),
// the frame painted around it, the information shown without a picture, the
// dummy surface, and deferred layouts; pictures under build/pictures/av/ui/.
#include "AVUI/VideoWnd.h"

#include "Pictures.h"

#include <QImage>
#include <TestSupport/PrintCString.h>
#include <afxdc.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace QuarnAV::UI;
using namespace AVUITestPictures;

namespace VideoWndTests {

// Checks where a video window puts its picture, what it paints around it, and when it passes a new
// rectangle to its surface. A recording surface stands in for real video: the window asks it for
// the video size, works out the rectangle from pixel ratio, zoom and client, and hands the result
// back, where the tests read it. Painting is checked by drawing into images and sampling pixels.
// Each test creates the window first, then sets a surface, and releases that surface before the
// window goes away.
struct Host : CWnd
{
    Host() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 800, 700, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
};

// A surface of a fixed video size that records what the window tells it.
struct Surface : QuarnAV::UI::CVideoSurface
{
    SIZE video { 320, 240 };
    // A negative value makes GetVideoSize fail, standing for a surface that does not know its size
    // yet.
    long videoStatus { 0 };
    HWND owner { nullptr }, notify { nullptr };
    RECT rect {};
    bool visible { false };
    std::vector<UINT> messages;
    long GetOwner(HWND* o) const override { *o = owner; return 0; }
    long SetOwner(HWND o) override { owner = o; return 0; }
    long GetNotifyWnd(HWND* n) const override { *n = notify; return 0; }
    long SetNotifyWnd(HWND n) override { notify = n; return 0; }
    long GetSurfaceRect(RECT* r) const override { *r = rect; return 0; }
    long SetSurfaceRect(long l, long t, long r, long b) override { rect = { LONG(l), LONG(t), LONG(r), LONG(b) }; return 0; }
    long SetSurfaceRect(const RECT* r) override { rect = *r; return 0; }
    // Changes the size alone: the top left corner stays where the last rectangle put it.
    long SetSurfaceSize(long w, long h) override { rect.right = rect.left + w; rect.bottom = rect.top + h; return 0; }
    long IsVisible(bool* v) const override { *v = visible; return 0; }
    long SetVisible(bool v) override { visible = v; return 0; }
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        // Keeps each message the window passes on, in order, so a test can look at the last one.
        messages.push_back(message);
        return 0;
    }
    long GetVideoSize(SIZE* size) const override
    {
        // On failure the caller's size is left untouched, so a window that ignored the status
        // would work with whatever was there before.
        if (videoStatus >= 0)
            *size = video;
        return videoStatus;
    }
};

struct ZoomedWnd : CVideoWnd
{
    // Sets the member and lays nothing out. The zoom has to be chosen before SetVideoSurface,
    // whose layout then takes it into account.
    void Zoom(ZoomStyle zoom) { m_zoom = zoom; }
};

TEST(VideoWnd, PlacementOfThePicture)
{
    Host host;
    struct Case
    {
        SIZE video;
        double ratio;
        CVideoWnd::ZoomStyle zoom;
        CRect client;
        CRect movie;
    };
    // Sizes and margins both round upward. Half of 321 x 241 is 161 x 121, and the 239 left over
    // across 400 gives a left edge of 120, not 119. Double makes 640 x 480, larger than the
    // client, so the left edge is (400 - 640) / 2 = -120: the rectangle is centred and not
    // clipped.
    const Case cases[] = {
        // 720 wide at 1.094 is 788 (787.68); fitted into 400 x 300.
        { { 720, 576 }, 1.094, CVideoWnd::Fit, CRect(0, 0, 400, 300), CRect(0, 4, 400, 296) },
        { { 720, 480 }, 1.0, CVideoWnd::Fit, CRect(0, 0, 360, 480), CRect(0, 120, 360, 360) },
        { { 321, 241 }, 1.0, CVideoWnd::Quarter, CRect(0, 0, 400, 300), CRect(160, 120, 241, 181) },
        { { 321, 241 }, 1.0, CVideoWnd::Half, CRect(0, 0, 400, 300), CRect(120, 90, 281, 211) },
        { { 320, 240 }, 1.0, CVideoWnd::Double, CRect(0, 0, 400, 300), CRect(-120, -90, 520, 390) },
        { { 200, 100 }, 1.5, CVideoWnd::Normal, CRect(0, 0, 400, 300), CRect(50, 100, 350, 200) },
        // Halves go upward: 1.5 x 3 = 4.5 becomes 5.
        { { 3, 2 }, 1.5, CVideoWnd::Normal, CRect(0, 0, 9, 2), CRect(2, 0, 7, 2) },
    };
    for (const Case& c : cases) {
        ZoomedWnd window;
        CRect place(c.client);
        ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, 1600, &host, &place));
        window.Zoom(c.zoom);
        Kernel::CPtr<Surface> surface(new Surface);
        surface->video = c.video;
        window.SetVideoSurface(surface.Get(), c.ratio);
        CRect movie;
        EXPECT_TRUE(window.GetMovieRect(c.client, movie));
        EXPECT_EQ(movie, c.movie) << c.video.cx << " x " << c.video.cy << " zoom " << c.zoom;
        // The surface was given the same rectangle already when it was set; no resize or paint was
        // needed.
        EXPECT_EQ(CRect(surface->rect), c.movie);
        // Square pixels ignore the ratio.
        window.SetSquarePixels(true);
        // Releasing hides the surface and clears its owner. The test's own pointer keeps the
        // surface alive, so both can still be read afterwards.
        window.ReleaseVideoSurface();
        EXPECT_FALSE(surface->visible);
        EXPECT_EQ(surface->owner, nullptr);
    }
    // No surface: the client and false.
    CVideoWnd bare;
    CRect place(0, 0, 100, 50), movie;
    ASSERT_TRUE(bare.Create(WS_CHILD, 1601, &host, &place));
    // The return value tells whether there is a picture to place; the rectangle is filled in
    // either way.
    EXPECT_FALSE(bare.GetMovieRect(CRect(0, 0, 100, 50), movie));
    EXPECT_EQ(movie, CRect(0, 0, 100, 50));
    // A null surface only changes the ratio.
    bare.SetVideoSurface(nullptr, 2.0);
    EXPECT_EQ(bare.GetPixelAR(), 2.0);
    EXPECT_FALSE(bare.IsImageAvailable());
    // A video window cannot be created without a parent.
    EXPECT_FALSE(CVideoWnd().Create(WS_CHILD, 1, nullptr, &place));
}

TEST(VideoWnd, SurfaceHearsEveryMessageAndTheFrameIsPaintedAroundIt)
{
    Host host;
    CVideoWnd window;
    CRect place(0, 0, 200, 150);
    ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, 1600, &host, &place));
    Kernel::CPtr<Surface> surface(new Surface);
    surface->video = { 160, 120 };
    window.SetVideoSurface(surface.Get(), 1.0);
    EXPECT_EQ(surface->owner, window.m_hWnd);
    EXPECT_EQ(surface->notify, window.m_hWnd);
    EXPECT_TRUE(surface->visible);
    // A message the window has no use for itself still has to reach the surface.
    window.SendMessage(WM_USER + 5, 0, 0);
    EXPECT_EQ(surface->messages.back(), UINT(WM_USER + 5));

    // 160 x 120 fitted into 200 x 150 fills it: shrink the client to see the frame.
    window.MoveWindow(0, 0, 220, 150);
    EXPECT_EQ(CRect(surface->rect), CRect(10, 0, 210, 150));
    const QImage picture = Picture(220, 150, [&](CDC& dc) {
        window.Draw(dc, CRect(0, 0, 220, 150));
        // The recording surface paints nothing, so its area is filled with black here. The fill
        // covers columns 10 to 209 and leaves the frame's own pixels to be sampled.
        dc.FillSolidRect(CRect(surface->rect), RGB(0, 0, 0));
    });
    Keep(picture, "video_window.png");
    EXPECT_EQ(ColourAt(picture, 2, 75), RGB(128, 128, 128));
    // Just outside the picture: dark at the left, light at the right.
    EXPECT_LT(qRed(picture.pixel(9, 75)), 64);
    EXPECT_GT(qRed(picture.pixel(210, 75)), 170);
    window.ReleaseVideoSurface();
}

TEST(VideoWndWithInfo, ShowsTheTextUntilASurfaceGivesItsSize)
{
    Host host;
    CVideoWndWithInfo window;
    CRect place(0, 0, 240, 120);
    ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, 1600, &host, &place));
    Kernel::CPtr<CTextVideoWndInfoHandler> info(new CTextVideoWndInfoHandler);
    info->SetText(L"No device");
    window.SetInfoHandler(info.Get());
    const auto draw = [&] { return Picture(240, 120, [&](CDC& dc) { window.Draw(dc, CRect(0, 0, 240, 120)); }); };
    const QImage text = draw();
    Keep(text, "video_info_no_device.png");
    EXPECT_EQ(ColourAt(text, 1, 1), RGB(0, 0, 198));
    // Counts pure white pixels instead of comparing a picture, so the check does not hang on how
    // the font is drawn.
    int white = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            white += ColourAt(text, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 30);

    Kernel::CPtr<Surface> failing(new Surface);
    // A surface alone is not enough to replace the text. While its size cannot be had, the
    // information stays.
    failing->videoStatus = E_FAIL;
    window.SetVideoSurface(failing.Get(), 1.0);
    EXPECT_TRUE(window.IsShowingInfo());
    Kernel::CPtr<Surface> working(new Surface);
    window.SetVideoSurface(working.Get(), 1.0);
    EXPECT_FALSE(window.IsShowingInfo());
    // 320 x 240 fitted into 240 x 120 is 160 x 120, starting at column 40, so the corner lies in
    // the grey frame where the blue background was before.
    EXPECT_EQ(ColourAt(draw(), 1, 1), RGB(128, 128, 128));
    window.ReleaseVideoSurface();
    EXPECT_TRUE(window.IsShowingInfo());
}

TEST(DummyVideoSurface, ItsWindowFollowsTheOwnerRectangleAndVisibility)
{
    Host host;
    CVideoWnd window;
    CRect place(0, 0, 400, 300);
    ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, 1600, &host, &place));
    Kernel::CPtr<CDummyVideoSurface> dummy(new CDummyVideoSurface);
    // A null result pointer is refused, even before the surface has been given to a window.
    EXPECT_EQ(dummy->IsVisible(nullptr), E_INVALIDARG);
    window.SetVideoSurface(dummy.Get(), 1.0);
    CWnd* surfaceWnd = dummy->GetSurfaceWnd();
    ASSERT_NE(surfaceWnd, nullptr);
    EXPECT_EQ(surfaceWnd->GetParent(), &window);
    CRect rect;
    surfaceWnd->GetWindowRect(rect);
    // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
    // compared with the client.
    window.ScreenToClient(rect);
    EXPECT_EQ(rect, CRect(0, 0, 400, 300));
    dummy->SetSurfaceSize(100, 50);
    surfaceWnd->GetWindowRect(rect);
    window.ScreenToClient(rect);
    EXPECT_EQ(rect, CRect(0, 0, 100, 50));
    dummy->SetVisible(false);
    EXPECT_FALSE(surfaceWnd->IsWindowVisible());
    // An empty text paints only the background.
    const QImage empty = Picture(100, 50, [&](CDC& dc) {
        // Draws straight into the image, which works although the window has just been hidden.
        static_cast<CDummySurfaceWnd*>(surfaceWnd)->Draw(dc, CRect(0, 0, 100, 50));
    });
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(ColourAt(empty, x, y), RGB(0, 0, 198)) << x << "," << y;
    window.ReleaseVideoSurface();
    // Releasing takes the dummy's window away, so the pointer fetched earlier must not be used
    // from here on.
    EXPECT_EQ(dummy->GetSurfaceWnd(), nullptr);
}

TEST(VideoWndRefresh, ALayoutAskedForRunsOnceAtTheNextPaint)
{
    Host host;
    CVideoWnd window;
    CRect place(0, 0, 200, 150);
    ASSERT_TRUE(window.Create(WS_CHILD | WS_VISIBLE, 1600, &host, &place));
    Kernel::CPtr<Surface> surface(new Surface);
    window.SetVideoSurface(surface.Get(), 1.0);
    CVideoWndRefresh refresh;
    refresh.SetVideoWnd(&window);
    // The rectangle is emptied before each paint, so a filled one afterwards proves that a layout
    // ran. The first paint does one without UpdateVideoWnd: setting the window already leaves a
    // layout waiting.
    surface->rect = {};
    refresh.OnPaint();
    EXPECT_EQ(CRect(surface->rect), CRect(0, 0, 200, 150));
    surface->rect = {};
    // The waiting layout was used up by the paint before, so this one leaves the rectangle empty.
    refresh.OnPaint();
    EXPECT_EQ(CRect(surface->rect), CRect());
    refresh.UpdateVideoWnd();
    refresh.OnPaint();
    EXPECT_EQ(CRect(surface->rect), CRect(0, 0, 200, 150));
    window.ReleaseVideoSurface();
}

} // namespace VideoWndTests

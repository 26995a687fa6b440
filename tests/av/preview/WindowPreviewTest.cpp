// The window outputs: the window device's render and draw-lock cases, the
// preview holders, and a preview window showing the cross-fade's middle frame
// with a border.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/devices/VideoRenderCallback.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"
#include "engine/preview/VideoPreviewDC.h"
#include "engine/preview/ds/VideoPreviewDS.h"
#include "export/push/VideoSourceCallback.h"

#include "../KeptMessages.h"

#include <AVPreview/VideoPreviewRect.h>
#include <AVPreview/VideoPreviewWindow.h>
#include <AVPreview/VideoWindowDevice.h>
#include <AVPreview/VideoWnd.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace QuarnAV;

namespace WindowPreviewTests {

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The condition is tested before the deadline, so it is asked at least once, and one that already
// holds returns without pumping. Messages are handled between tries because the windows belong to
// this thread and could not paint otherwise. After 30 seconds the answer is false.
template <typename Condition>
bool PumpUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A popup without a border has a client area of the full size asked, so window pixels and client
// pixels agree. The pump lets the first messages pass before a test draws. The caller destroys the
// window.
HWND MakeWindow(int width, int height)
{
    HWND window = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"Preview host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                    height, nullptr, nullptr, nullptr, nullptr);
    Pump();
    return window;
}

// Builds an opaque one-colour frame whose three rectangles all cover the whole picture. Being one
// colour, it can be recognised on screen by reading a single pixel.
Kernel::CPtr<CVideoFrame> Solid(LONG width, LONG height, COLORREF colour)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    EXPECT_TRUE(bitmap->CreateEx(width, height, Kernel::PixelFormat_32Opaque, false, true));
    BYTE* bits = bitmap->GetBits();
    // One index can run over the whole picture because rows of 4-byte pixels need no padding. The
    // bytes of a pixel are in the order blue, green, red, alpha.
    for (LONG i = 0; i < width * height; ++i) {
        bits[4 * i] = GetBValue(colour);
        bits[4 * i + 1] = GetGValue(colour);
        bits[4 * i + 2] = GetRValue(colour);
        bits[4 * i + 3] = 255;
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    const CRect rect(0, 0, width, height);
    frame->SetLogicalRect(rect);
    frame->SetHighResRect(rect);
    frame->SetValidRect(rect);
    return frame;
}

// Keeps what the device last reported. The frame is held as a plain pointer for comparison, so a
// test must keep its own reference to the frame while it compares.
struct Recorder : CVideoRenderCallback
{
    void OnFrameShown(CVideoFrame* frame, const CRect* painted) override
    {
        last = frame;
        // The rectangle is read without a null test. A report with nothing painted comes as an
        // empty rectangle, which is what the tests look for.
        rect = *painted;
        ++shown;
    }
    void OnDeviceParams(const CRect& visible, const Q2DLtGeneral&, bool) override { client = visible; }
    CVideoFrame* last { nullptr };
    CRect rect;
    CRect client;
    int shown { 0 };
};

// Gives each test a visible 320 x 240 window and a device that draws into it and reports to the
// recorder. The device starts closed, so tests open it themselves.
class WindowDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = MakeWindow(320, 240);
        ASSERT_TRUE(m_window);
        m_device = new CVideoWindowDevice;
        m_device->SetCallback(&m_recorder);
        m_device->SetDisplayWindow(m_window);
    }
    void TearDown() override
    {
        // The callback is taken away first, so that releasing the device cannot report into the
        // recorder. The window goes last, when the fixture has dropped its reference to the
        // device.
        m_device->SetCallback(nullptr);
        m_device = nullptr;
        ::DestroyWindow(m_window);
    }
    HWND m_window { nullptr };
    Recorder m_recorder;
    Kernel::CPtr<CVideoWindowDevice> m_device;
};

// The renderable event follows the open state: not signalled before the first open, signalled
// while open, and not signalled after the last close. A zero timeout reads the event without
// waiting.
TEST_F(WindowDevice, OpensNestAndTheLastCloseDropsTheFrame)
{
    EXPECT_EQ(::WaitForSingleObject(m_device->GetRenderableEvent(), 0), WAIT_TIMEOUT);
    m_device->Open(CDIBFormat(CSize(160, 120)));
    m_device->Open(CDIBFormat(CSize(160, 120)));
    EXPECT_EQ(::WaitForSingleObject(m_device->GetRenderableEvent(), 0), WAIT_OBJECT_0);
    Kernel::CPtr<CVideoFrame> frame = Solid(160, 120, RGB(0, 200, 0));
    ASSERT_TRUE(m_device->Render(frame.Get()));
    // The second of two opens is undone here, so the device must stay open and keep its frame.
    // Only the next close brings the count to zero.
    m_device->Close();
    EXPECT_TRUE(m_device->IsOpen());
    EXPECT_TRUE(m_device->HasCurrentFrame());
    m_device->Close();
    EXPECT_FALSE(m_device->IsOpen());
    EXPECT_FALSE(m_device->HasCurrentFrame());
    EXPECT_EQ(::WaitForSingleObject(m_device->GetRenderableEvent(), 0), WAIT_TIMEOUT);
}

// Takes one open device through a repeated frame, a locked window, repaints and a missing window,
// telling the count of rendered frames apart from the reports to the callback.
TEST_F(WindowDevice, RenderPaintsEachNewFrameOnceAndSkipsWhileTheWindowIsHeld)
{
    m_device->Open(CDIBFormat(CSize(160, 120)));
    Kernel::CPtr<CVideoFrame> green = Solid(160, 120, RGB(0, 200, 0));
    ASSERT_TRUE(m_device->Render(green.Get()));
    EXPECT_EQ(m_recorder.rect, CRect(0, 0, 160, 120));
    // The frame is drawn unscaled from the top left corner, so (80, 60) is the middle of its 160 x
    // 120 pixels.
    EXPECT_EQ(::VnGetWindowPixel(m_window, 80, 60), RGB(0, 200, 0));
    // The same frame again: neither painted nor counted, but reported.
    ASSERT_TRUE(m_device->Render(green.Get()));
    EXPECT_EQ(m_device->GetRenderedFrames(), 1);
    EXPECT_EQ(m_recorder.shown, 2);

    // Another painter holds the window: counted and reported with nothing painted.
    Kernel::CPtr<CVideoFrame> red = Solid(160, 120, RGB(200, 0, 0));
    HANDLE held = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The lock is taken on a second thread so that Render meets an owner other than its own
    // thread. The held event makes sure that the lock is really taken before Render is called.
    std::thread painter([&] {
        m_device->GetDrawCS()->Lock();
        ::SetEvent(held);
        ::WaitForSingleObject(release, INFINITE);
        m_device->GetDrawCS()->Unlock();
    });
    ::WaitForSingleObject(held, INFINITE);
    // Render has to return without waiting for the lock: the painter gives it up only after
    // release is set, and that happens after this call. A waiting Render would hang the test.
    ASSERT_TRUE(m_device->Render(red.Get()));
    ::SetEvent(release);
    // The painter may still be waiting on the release event, so the handles are closed only after
    // it has ended.
    painter.join();
    ::CloseHandle(held);
    ::CloseHandle(release);
    EXPECT_EQ(m_device->GetRenderedFrames(), 2);
    EXPECT_EQ(m_recorder.last, red.Get());
    EXPECT_TRUE(m_recorder.rect.IsRectEmpty());
    EXPECT_EQ(::VnGetWindowPixel(m_window, 80, 60), RGB(0, 200, 0)) << "not painted";

    // A repaint for another window does nothing; for this one shows the frame.
    HWND other = MakeWindow(50, 50);
    HDC dc = ::GetDC(m_window);
    m_device->RepaintFrame(other, dc);
    EXPECT_EQ(::VnGetWindowPixel(m_window, 80, 60), RGB(0, 200, 0));
    // The red frame became the current one although it was not painted, so this repaint brings it
    // to the screen.
    m_device->RepaintFrame(m_window, dc);
    ::ReleaseDC(m_window, dc);
    EXPECT_EQ(::VnGetWindowPixel(m_window, 80, 60), RGB(200, 0, 0));
    ::DestroyWindow(other);

    // Without a window the surface closes; frames are kept and reported.
    m_device->SetDisplayWindow(nullptr);
    // The device is still open here. Losing the window alone is enough to reset the event.
    EXPECT_EQ(::WaitForSingleObject(m_device->GetRenderableEvent(), 0), WAIT_TIMEOUT);
    Kernel::CPtr<CVideoFrame> blue = Solid(160, 120, RGB(0, 0, 200));
    ASSERT_TRUE(m_device->Render(blue.Get()));
    EXPECT_TRUE(m_recorder.rect.IsRectEmpty());
    EXPECT_TRUE(m_device->HasCurrentFrame());
    m_device->Close();
}

// The draw rectangle depends on both the frame and the view: it is empty until a frame has come,
// and 640 x 480 at scale 0.5 then gives 320 x 240.
TEST_F(WindowDevice, DrawRectFollowsTheViewTransform)
{
    m_device->Open(CDIBFormat(CSize(640, 480)));
    EXPECT_TRUE(m_device->GetDrawRect().IsRectEmpty());
    Kernel::CPtr<CVideoFrame> frame = Solid(640, 480, RGB(10, 20, 30));
    m_device->Render(frame.Get());
    m_device->SetViewTransform(Q2DLtGeneral(0.5, 0, 0, 0, 0.5, 0), false);
    EXPECT_EQ(m_device->GetDrawRect(), CRect(0, 0, 320, 240));
    EXPECT_EQ(m_recorder.client, CRect(0, 0, 320, 240)) << "the callback hears the client area";
    m_device->Close();
}

// A handler that paints through the device and notes what its window asks.
struct OwnWindowHandler : CVideoWindowHandler
{
    explicit OwnWindowHandler(CVideoWindowDevice* device) : device(device) {}
    void SetDisplayWindow(HWND window) override
    {
        // A null window means that the output is being let go. This is counted apart from other
        // changes, so that a test can tell how often it happened.
        if (!window)
            ++detached;
        device->SetDisplayWindow(window);
    }
    HWND GetDisplayWindow() override { return device->GetDisplayWindow(); }
    void RepaintFrame(HWND window, HDC dc) override
    {
        ++repaints;
        device->RepaintFrame(window, dc);
    }
    CRect GetDrawRect() override { return device->GetDrawRect(); }
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override
    {
        view = transform;
        ++views;
        device->SetViewTransform(transform, repaint);
    }
    void GetViewTransform(Q2DLtGeneral& transform) override { transform = view; }

    CVideoWindowDevice* device;
    // Starts at scale 2, so that finding identity later proves that the window set the view
    // itself.
    Q2DLtGeneral view { 2, 0, 0, 0, 2, 0 };
    int views { 0 };
    int repaints { 0 };
    int detached { 0 };
};

// Follows the device's own window from creation to destruction. The window paints through the
// handler, the handler through the device, and the device's last close takes the window down.
TEST(VideoWnd, ShowsTheDevicesFrameUntilTheDevicesLastCloseDestroysIt)
{
    Kernel::CPtr<CVideoWindowDevice> device(new CVideoWindowDevice);
    OwnWindowHandler handler(device.Get());
    CVideoWnd& own = device->GetOwnWindow();
    // The negative height checks that only its magnitude counts: the client area must come out 120
    // pixels high.
    ASSERT_TRUE(own.Create(&handler, 160, -120));
    const HWND hwnd = own.GetSafeHwnd();
    CRect client;
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client, CRect(0, 0, 160, 120)) << "the client area is the size asked, the height's magnitude";
    wchar_t title[32] {};
    ::GetWindowTextW(hwnd, title, 32);
    EXPECT_STREQ(title, L"QuarnAV Preview");
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(DWORD(::GetWindowLongW(hwnd, GWL_STYLE)) & WS_OVERLAPPEDWINDOW, DWORD(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(handler.views, 1);
    EXPECT_EQ(handler.view.GetM11(), 1.0) << "the view starts as identity";

    handler.SetDisplayWindow(hwnd);
    // Open's answer is no sign of failure here: it is false, and yet the device is open directly
    // afterwards.
    ASSERT_FALSE(device->Open(CDIBFormat(CSize(160, 120))));
    EXPECT_TRUE(device->IsOpen());
    Kernel::CPtr<CVideoFrame> frame = Solid(160, 120, RGB(30, 120, 210));
    device->Render(frame.Get());
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
    Pump();
    // At least one repaint is asked for and not exactly one, since Windows may also ask a visible
    // window to paint at other times.
    EXPECT_GE(handler.repaints, 1);
    EXPECT_EQ(::VnGetWindowPixel(hwnd, 80, 60), RGB(30, 120, 210));

    // With the open above this makes two, so the first close leaves one and the second destroys
    // the window.
    device->Open(CDIBFormat(CSize(160, 120)));
    device->Close();
    EXPECT_TRUE(::IsWindow(hwnd)) << "an open remains";
    device->Close();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(device->GetDisplayWindow(), nullptr);
    EXPECT_EQ(handler.detached, 1) << "its destruction let go of the output";
    EXPECT_FALSE(device->HasCurrentFrame());
}

// Uses one holder first with an option that gives no handler and then with one that gives a window
// preview. The calls must work in both states, and the rectangle must survive the change between
// them.
TEST(PreviewHolders, WithoutAVideoOutputEveryOperationDoesNothing)
{
    ClipTest::TestEngine engine;
    CVideoPreviewRect holder;
    HWND parent = MakeWindow(200, 200);
    CWnd* wrapper = CWnd::FromHandle(parent);
    holder.OnParentCreate(wrapper, 101);
    holder.Init(&engine.Get(), CPreviewOptions { 1, 0, 0, 0 });
    EXPECT_EQ(holder.GetHandler(), nullptr);
    holder.MoveRect(CRect(10, 10, 50, 50), true);
    holder.SetViewTransform(Q2DLtGeneral(), true);
    holder.OnParentShow(TRUE, 0);
    holder.OnParentDestroy();
    CRect rect;
    // The rectangle is kept by the holder itself, so it can be read back although no output took
    // it.
    holder.GetRect(&rect);
    EXPECT_EQ(rect, CRect(10, 10, 50, 50));

    // With the window preview: hiding the parent detaches the window and
    // showing it attaches it again; the rectangle places the picture.
    holder.Init(&engine.Get(), CPreviewOptions { 0, 0, 0, 0 });
    ASSERT_NE(holder.GetHandler(), nullptr);
    // This holder draws straight into the parent instead of a window of its own, so the parent is
    // the display window.
    EXPECT_EQ(holder.GetHandler()->GetDisplayWindow(), parent);
    ::ShowWindow(parent, SW_HIDE);
    holder.OnParentShow(FALSE, 0);
    EXPECT_EQ(holder.GetHandler()->GetDisplayWindow(), nullptr);
    ::ShowWindow(parent, SW_SHOW);
    holder.OnParentShow(TRUE, 0);
    EXPECT_EQ(holder.GetHandler()->GetDisplayWindow(), parent);
    holder.SetViewTransform(Q2DLtGeneral(0.25, 0, 0, 0, 0.25, 0), false);
    Q2DLtGeneral view;
    holder.GetHandler()->GetViewTransform(view);
    EXPECT_EQ(view.GetM11(), 0.25);
    // The scale comes from the caller and the offset from the left and top of the rectangle, which
    // was set to (10, 10) before the second Init and is still in force.
    EXPECT_EQ(view.GetM13(), 10);
    EXPECT_EQ(view.GetM23(), 10);
    holder.OnParentDestroy();
    EXPECT_EQ(holder.GetHandler()->GetDisplayWindow(), nullptr);
    ::DestroyWindow(parent);
}

class Parent : public CWnd
{
};

// Frame n of the engine's timeline as the manufacture thread makes it.
Kernel::CPtr<CVideoFrame> MakeFrame(CRenderEngine& engine, LONG n, CTRange* range)
{
    const LONGLONG frameTicks = ClipTest::FrameTicks();
    CVideoManufactureThread* thread = engine.GetVideoThread();
    // The range ends where frame n ends, so the thread makes frames 0 to n. For n = 62 that is 63
    // frame lengths from position 0.
    thread->SetFullRange(CTRange(CTPos(0), CTPos((n + 1) * frameTicks), true, false));
    CVideoWarehouse* made = engine.GetVideoWarehouse();
    made->Pause();
    thread->Pause();
    Kernel::CPtr<CVideoFrame> wanted;
    // Takes out every frame, wanted or not, and goes on after frame n until the null frame that
    // marks the end. A wait of 20 seconds without a frame also ends the loop. If frame n did not
    // come, the result is null and the range is left as it was.
    for (;;) {
        Kernel::CPtr<CVideoFrame> frame;
        CTRange at;
        if (!made->GetFrame(frame, &at, 20000))
            break;
        // Removal comes before the null test, so the end marker is taken out of the warehouse as
        // well.
        made->Remove(frame.Get());
        if (!frame)
            break;
        // Whole-number division gives the frame that contains the start position, so a start a
        // little after the frame boundary still counts as frame n.
        if (at.GetLeft().Ticks() / frameTicks == n) {
            wanted = frame;
            *range = at;
        }
    }
    // The thread is stopped and waited for before the warehouse it fills is stopped.
    thread->Stop();
    thread->WaitForState(PlayState_Stop, 5000);
    made->Stop();
    return wanted;
}

// Checks that the engine makes only the picture its output needs. A quarter of 720 x 576 is 180 x
// 144, the left half at full size is 360 x 576, and the full-frame option overrides the view and
// gives 720 x 576.
TEST(DeviceParams, TheWindowsViewChoosesThePartAndScaleMade)
{
    ClipTest::ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 40, 75);
    const std::wstring b = clips.Add("B.clip", 220, 100);
    ClipTest::TestEngine holder;
    CRenderEngine& engine = holder.Get();
    engine.SetPlayTree(ClipTest::RecordCrossFade(a, b).Get());
    struct Case
    {
        const char* name;
        BOOL fullFrame;
        CRect visible;
        Q2DLtGeneral view;
        CSize made;
    };
    for (const Case& c : { Case { "quarter size", FALSE, CRect(0, 0, 180, 144), Q2DLtGeneral(0.25, 0, 0, 0, 0.25, 0),
                                  CSize(180, 144) },
                           Case { "left half at full size", FALSE, CRect(0, 0, 360, 576), Q2DLtGeneral(),
                                  CSize(360, 576) },
                           Case { "full frame asked", TRUE, CRect(0, 0, 180, 144),
                                  Q2DLtGeneral(0.25, 0, 0, 0, 0.25, 0), CSize(720, 576) } }) {
        SCOPED_TRACE(c.name);
        CVideoRenderOptions options;
        options.flag = c.fullFrame;
        engine.SetVideoRenderOptions(options);
        engine.OnVideoDeviceParams(c.visible, c.view, false);
        CTRange range;
        // Frame 0 is made afresh in each case, after the new options and view have been set, so
        // the size belongs to this case.
        Kernel::CPtr<CVideoFrame> frame = MakeFrame(engine, 0, &range);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->GetBitmap());
        EXPECT_EQ(CSize(frame->GetBitmap()->Width(), frame->GetBitmap()->Height()), c.made);
    }
}

// The middle of the cross-fade (frames 50 to 74) as an engine's manufacture
// thread makes it.
struct CrossFadeMiddle
{
    // The clips are added in the initialiser list, which works because the library is declared
    // before the two names. The members are set up in the order of declaration, whatever order is
    // written here.
    CrossFadeMiddle() : a(clips.Add("A.clip", 40, 75)), b(clips.Add("B.clip", 220, 100))
    {
        engine.Get().SetPlayTree(ClipTest::RecordCrossFade(a, b).Get());
        // Frame 62 lies halfway between 50 and 74. Its middle, 62.5, has a fade progress of 0.5,
        // so both clips count about equally.
        middle = MakeFrame(engine.Get(), 62, &range);
        // When no frame was made the pixel stays zero, so a test has to check the frame before it
        // uses the pixel.
        if (middle)
            mid = ClipTest::PixelAt(*middle, 360, 288);
    }

    ClipTest::ClipLibrary clips;
    std::wstring a, b;
    ClipTest::TestEngine engine;
    CTRange range;
    Kernel::CPtr<CVideoFrame> middle;
    ClipTest::Pixel mid {};
};

// Saves the parent's picture under the name, and checks the button-face bands
// round a 400 x 300 preview window showing a 720 x 576 frame at half size
// from (20, 6), and the green of the frame's middle in the window's middle.
void SaveAndCheckHalfSizePicture(HWND parent, HWND hwnd, const char* name, int middleGreen)
{
    const std::filesystem::path folder(VN_PICTURES);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(::VnSaveWindowImage(parent, (folder / name).wstring().c_str()));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The picture is 360 x 288 and covers (20, 6) to (380, 294). The three points lie left of it,
    // above it, and beyond its lower right corner, so each must show the bare window.
    EXPECT_EQ(::VnGetWindowPixel(hwnd, 5, 150), face);
    EXPECT_EQ(::VnGetWindowPixel(hwnd, 200, 2), face);
    EXPECT_EQ(::VnGetWindowPixel(hwnd, 395, 295), face);
    // The window's point (200, 150) shows the frame's pixel (360, 288), the one that
    // CrossFadeMiddle reads: half of 360 is 180 and half of 288 is 144. The tolerance of 3 leaves
    // room for rounding in the scaling.
    const COLORREF centre = ::VnGetWindowPixel(hwnd, 20 + 180, 6 + 144);
    EXPECT_NEAR(GetGValue(centre), middleGreen, 3);
}

// Makes one frame through the engine and then shows it from a separate warehouse, so the picture
// on screen can be compared with the frame's own pixels.
TEST(PreviewWindow, ShowsTheCrossFadeMiddleFrameWithBorderAndBands)
{
    CrossFadeMiddle fade;
    ASSERT_TRUE(fade.middle);
    CRenderEngine& engine = fade.engine.Get();
    const Kernel::CPtr<CVideoFrame>& middle = fade.middle;
    const CTRange range = fade.range;
    // Both clips show through: green between A's tag and B's.
    const ClipTest::Pixel mid = fade.mid;
    // The clips are made with 40 and 220, so a value well inside that span means neither clip
    // covers the other.
    EXPECT_GT(mid.g, 60);
    EXPECT_LT(mid.g, 200);

    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), L"Preview dialog",
                                WS_POPUP | WS_VISIBLE, CRect(0, 0, 440, 340), nullptr, 0));
    CVideoPreviewWindow window;
    window.OnParentCreate(&parent, 101);
    ASSERT_TRUE(window.GetSafeHwnd());
    window.Init(&engine, CPreviewOptions { 0, 0, 0, 0 });
    ASSERT_NE(window.GetHandler(), nullptr);
    EXPECT_EQ(window.GetHandler()->GetDisplayWindow(), window.GetSafeHwnd());
    window.MoveRect(CRect(20, 20, 420, 320), true);
    // Half size, centred in the 400 x 300 window: bands of 20 and 6 pixels.
    window.SetViewTransform(Q2DLtGeneral(0.5, 0, 20, 0, 0.5, 6), false);
    engine.SetPreviewBorders(Q2DDblRect(0.1, 0.9, 0.1, 0.9), 0x80FF0000, false);

    // Shown at once: the preview runs without a clock here.
    auto* preview = dynamic_cast<CVideoPreviewDC*>(engine.GetPreview()->GetVideoPreview());
    ASSERT_NE(preview, nullptr);
    // A warehouse of the test's own takes the place of the engine's, so the preview sees nothing
    // but the frame pushed below.
    Kernel::CPtr<CVideoWarehouse> shown(new CVideoWarehouse);
    preview->SetVideoWarehouse(shown.Get());
    preview->SetClock(nullptr);
    shown->Pause();
    ASSERT_TRUE(preview->Pause());
    ASSERT_TRUE(shown->Push(middle.Get(), range));
    // Both conditions are needed: the count shows that the frame was rendered, the empty warehouse
    // that the preview has finished with it.
    ASSERT_TRUE(PumpUntil([&] { return preview->GetRenderedFrames() == 1 && shown->GetCount() == 0; }));

    // A paint while another thread (the dispatch thread) holds the window
    // stays pending.
    HANDLE held = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread painter([&] {
        preview->GetDrawCS()->Lock();
        ::SetEvent(held);
        ::WaitForSingleObject(release, INFINITE);
        preview->GetDrawCS()->Unlock();
    });
    ::WaitForSingleObject(held, INFINITE);
    // UpdateWindow sends the paint message before it returns, so the paint is tried while the
    // other thread still holds the lock. The window must put it off and keep its update region,
    // which GetUpdateRect then reports.
    window.Invalidate();
    ::UpdateWindow(window.GetSafeHwnd());
    RECT pending {};
    EXPECT_TRUE(::GetUpdateRect(window.GetSafeHwnd(), &pending, FALSE));
    ::SetEvent(release);
    painter.join();
    ::CloseHandle(held);
    ::CloseHandle(release);
    ::UpdateWindow(window.GetSafeHwnd());
    // With the lock free the second UpdateWindow paints, and nothing is left to update.
    EXPECT_FALSE(::GetUpdateRect(window.GetSafeHwnd(), &pending, FALSE));
    Pump();

    // Button face around the picture, the red border blended over the frame,
    // the frame itself in the middle.
    HWND hwnd = window.GetSafeHwnd();
    SaveAndCheckHalfSizePicture(parent.GetSafeHwnd(), hwnd, "preview_window_crossfade.png", mid.g);
    // The point (30, 150) shows the frame's pixel (20, 288): 10 / 0.5 = 20 and 144 / 0.5 = 288.
    // The left border covers a tenth of 720, that is 72 pixels, so this point lies inside it.
    const COLORREF edge = ::VnGetWindowPixel(hwnd, 20 + 10, 6 + 144);
    const ClipTest::Pixel under = ClipTest::PixelAt(*middle, 20, 288);
    // A border that covers half gives the mean of frame and border. Red moves halfway to 255, and
    // green, of which the border has none, is halved.
    EXPECT_NEAR(GetRValue(edge), (under.r + 255) / 2, 3);
    EXPECT_NEAR(GetGValue(edge), under.g / 2, 3);

    // The preview is stopped and waited for before its warehouse stops and the windows go, so it
    // no longer draws while they are destroyed.
    preview->Stop();
    preview->WaitForState(PlayState_Stop, 10000);
    shown->Stop();
    window.OnParentDestroy();
    window.DestroyWindow();
    parent.DestroyWindow();
}

// The renderer preview (display mode 2) in the preview window: the graph is
// connected once the window and the format are known, the engine's bitmaps
// take the renderer's format, and frames of the warehouse reach the window at
// the view transform, with the renderer's button-face border round them.
TEST(RendererPreview, ShowsTheWarehousesFramesInThePreviewWindow)
{
    // As on the program's user-interface thread.
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    CrossFadeMiddle fade;
    ASSERT_TRUE(fade.middle);
    CRenderEngine& engine = fade.engine.Get();
    const Kernel::CPtr<CVideoFrame>& middle = fade.middle;
    const CTRange range = fade.range;
    const ClipTest::Pixel mid = fade.mid;

    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), L"Preview dialog",
                                WS_POPUP | WS_VISIBLE, CRect(0, 0, 440, 340), nullptr, 0));
    CVideoPreviewWindow window;
    window.OnParentCreate(&parent, 101);
    window.Init(&engine, CPreviewOptions { 2, 0, 0, 0 });
    auto* preview = dynamic_cast<DShow::CVideoPreviewDS*>(engine.GetPreview()->GetVideoPreview());
    ASSERT_NE(preview, nullptr);
    // The preview is itself the window's handler, so the calls made on the window reach it
    // directly.
    EXPECT_EQ(window.GetHandler(), static_cast<CVideoWindowHandler*>(preview));
    EXPECT_EQ(preview->GetDisplayWindow(), window.GetSafeHwnd());
    ASSERT_TRUE(preview->HasGraph());
    EXPECT_TRUE(preview->IsConnected());
    EXPECT_EQ(engine.GetBitmapAllocator()->GetForcedSize(), CSize(720, 576));
    EXPECT_EQ(engine.GetBitmapAllocator()->GetForcedBitsPerPixel(), 32);
    // Frame 10 comes before B starts at frame 50, so it needs clip A alone. Its content is not
    // looked at, only that it was made.
    CTRange early;
    EXPECT_TRUE(MakeFrame(engine, 10, &early)) << "frames are still made under the forced format";

    window.MoveRect(CRect(20, 20, 420, 320), true);
    window.SetViewTransform(Q2DLtGeneral(0.5, 0, 20, 0, 0.5, 6), false);
    // 720 * 0.5 + 20 = 380 and 576 * 0.5 + 6 = 294.
    EXPECT_EQ(preview->GetDrawRect(), CRect(20, 6, 380, 294));

    Kernel::CPtr<CVideoWarehouse> shown(new CVideoWarehouse);
    preview->SetVideoWarehouse(shown.Get());
    preview->SetClock(nullptr);
    shown->Pause();
    ASSERT_TRUE(preview->Pause());
    // A DV frame is no picture for the renderer: it is taken and left out.
    Kernel::CPtr<QuarnAV::CBitmap> dvBits(new QuarnAV::CBitmap);
    ASSERT_TRUE(dvBits->CreateEx(720, 576, Kernel::PixelFormat_DVFrame, true, true));
    Kernel::CPtr<CVideoFrame> dv(new CVideoFrame);
    dv->SetBitmap(dvBits.Get());
    // The DV frame's range ends where the middle frame's begins, so the two are pushed in time
    // order and do not overlap.
    ASSERT_TRUE(shown->Push(dv.Get(), CTRange(CTPos(0), range.GetLeft(), true, false)));
    ASSERT_TRUE(shown->Push(middle.Get(), range));
    // The count must be 1 with both frames gone, since the DV frame is taken out without being
    // counted as rendered.
    ASSERT_TRUE(PumpUntil([&] { return preview->GetRenderedFrames() == 1 && shown->GetCount() == 0; }));
    EXPECT_EQ(preview->GetCallback()->GetFramesSkipped(), 1);
    window.Invalidate();
    Pump();

    HWND hwnd = window.GetSafeHwnd();
    SaveAndCheckHalfSizePicture(parent.GetSafeHwnd(), hwnd, "renderer_preview_crossfade.png", mid.g);

    // A smaller picture brings its own type; the end marker ends the stream.
    Kernel::CPtr<CVideoFrame> small = Solid(64, 48, RGB(200, 10, 30));
    // The range starts where the middle frame's ended and has the same length, which keeps the
    // stream in order.
    ASSERT_TRUE(shown->Push(small.Get(), CTRange(range.GetRight(), range.GetRight() + CTDur(range.GetRight() - range.GetLeft()), true, false)));
    ASSERT_TRUE(PumpUntil([&] { return preview->GetRenderedFrames() == 2; }));
    // The small picture fills the same area as the large one. At half scale from (20, 6) its 64 x
    // 48 pixels would reach only to (52, 30), far from the point read here.
    EXPECT_EQ(::VnGetWindowPixel(hwnd, 200, 150), RGB(200, 10, 30));
    ASSERT_TRUE(shown->Push(nullptr, range));
    ASSERT_TRUE(PumpUntil([&] { return shown->GetCount() == 0; }));
    // Two were sent, the middle frame and the small one. Neither the DV frame nor the end marker
    // counts.
    EXPECT_EQ(preview->GetCallback()->GetFramesSent(), 2);

    preview->Stop();
    EXPECT_TRUE(preview->WaitForState(PlayState_Stop, 10000));
    shown->Stop();
    // Another output lets the engine's bitmaps go free again.
    window.Init(&engine, CPreviewOptions { 0, 0, 0, 0 });
    // A size of -1 by -1 stands for no forced size.
    EXPECT_EQ(engine.GetBitmapAllocator()->GetForcedSize(), CSize(-1, -1));
    window.OnParentDestroy();
    window.DestroyWindow();
    parent.DestroyWindow();
    ::CoUninitialize();
}

// A renderer that cannot be made: the preview stays without a graph, says so
// once through the engine's sink, and every call on it is harmless.
class FailingFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = (iid == IID_IUnknown || iid == IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed because the factory lives on the test's stack: a release must not
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        // This is the code 0x8007000E that the test looks for in the message.
        return E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Puts the failing factory in the place of the mixing renderer, creates a preview, and then takes
// it through the calls it would get in normal use.
TEST(RendererPreview, AGraphThatCannotBeMadeLeavesThePreviewWithoutOne)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    FailingFactory factory;
    DWORD cookie = 0;
    // A class object registered in the process is found when the renderer is created, so the
    // failure comes about without changing anything on the machine.
    ASSERT_EQ(::CoRegisterClassObject(CLSID_VideoMixingRenderer9, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                      &cookie),
              S_OK);
    // Collects the messages from here on, so the counts below belong to this preview.
    AVTest::MessageScope messages;
    {
        // The inner block makes sure that the preview is released before CoUninitialize. The
        // factory is needed during construction only and is withdrawn right after it.
        Kernel::CPtr<DShow::CVideoPreviewDS> preview(new DShow::CVideoPreviewDS(nullptr));
        ::CoRevokeClassObject(cookie);
        EXPECT_FALSE(preview->HasGraph());
        EXPECT_EQ(messages.Messages().Count(), 1u);
        EXPECT_NE(messages.Messages().Last().Find(L"0x8007000E"), -1) << "the reason is named";

        HWND window = MakeWindow(160, 120);
        Kernel::CPtr<CVideoWarehouse> warehouse(new CVideoWarehouse);
        preview->SetVideoWarehouse(warehouse.Get());
        CVideoStreamInfo format;
        format.GetDIBFormat() = CDIBFormat(CSize(160, 120));
        preview->SetVideoFormat(format);
        preview->SetDisplayWindow(window);
        preview->SetViewTransform(Q2DLtGeneral(), true);
        // The window is remembered although there is no graph to connect to it.
        EXPECT_EQ(preview->GetDisplayWindow(), window);
        EXPECT_FALSE(preview->IsConnected());
        EXPECT_TRUE(preview->GetDrawRect().IsRectEmpty());
        EXPECT_EQ(preview->GetRenderedFrames(), 0);
        HDC dc = ::GetDC(window);
        preview->RepaintFrame(window, dc);
        ::ReleaseDC(window, dc);
        EXPECT_TRUE(preview->Pause()) << "nothing to show is no failed state change";
        preview->Stop();
        EXPECT_TRUE(preview->WaitForState(PlayState_Stop, 10000));
        // Still the one message from construction: none of the calls since then reported the
        // missing graph again.
        EXPECT_EQ(messages.Messages().Count(), 1u);
        ::DestroyWindow(window);
    }
    ::CoUninitialize();
}

} // namespace WindowPreviewTests

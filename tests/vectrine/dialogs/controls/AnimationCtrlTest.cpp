// The animation control: counted loops tell the owner once, endless ones
// never; stepping back and forward wraps; Stop is harmless when nothing
// plays; a playing control is stopped, restarted and destroyed many times
// while its window repaints.
#include "dialogs/AnimationCtrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

class OwnerWnd : public CWnd
{
public:
    int m_ended { 0 };

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CAnimationCtrl::kPlayEnded) {
            ++m_ended;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Frames of 40 x 30 pixels, each a band of its own colour over white, with
// a delay in hundredths of a second.
HIMGBITMAPLIST MakeFrames(int count, UINT delay)
{
    static const COLORREF colours[] = { RGB(220, 30, 30), RGB(30, 160, 30), RGB(30, 60, 220), RGB(230, 170, 0) };
    HIMGBITMAPLIST list = nullptr;
    EXPECT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
    for (int i = 0; i < count; ++i) {
        IMGBITMAPHANDLE frame;
        EXPECT_EQ(ImgCreateBitmap(&frame, 40, 30, 24), IMG_SUCCESS);
        ImgFillBitmap(&frame, RGB(255, 255, 255));
        const COLORREF c = colours[i % 4];
        for (LONG y = 0; y < 30; ++y) {
            BYTE* p = ImgGetRow(&frame, y) + (i % 4) * 10 * 3;
            for (int x = 0; x < 10; ++x, p += 3) {
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        frame.Delay = delay;
        EXPECT_EQ(ImgInsertBitmapListItem(list, IMG_APPEND, &frame), IMG_SUCCESS);
    }
    return list;
}

class AnimationCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120),
                                     nullptr, 0));
        m_frames = MakeFrames(4, 1);
        m_ctrl = std::make_unique<CAnimationCtrl>(&m_owner);
        ASSERT_TRUE(m_ctrl->Create(&m_owner, CRect(10, 10, 72, 52), 3412));
    }
    void TearDown() override
    {
        m_ctrl.reset();
        m_owner.DestroyWindow();
        ImgDestroyBitmapList(m_frames);
    }

    OwnerWnd m_owner;
    HIMGBITMAPLIST m_frames { nullptr };
    std::unique_ptr<CAnimationCtrl> m_ctrl;
};

TEST_F(AnimationCtrlTest, CountedLoopsTellTheOwnerOnceAndEndlessOnesNever)
{
    ASSERT_EQ(m_ctrl->SetFrames(m_frames), 1);
    // The first frame's size, centred in the client less the edge.
    EXPECT_EQ(m_ctrl->GetDisplayRect(), CRect(10, 5, 50, 35));
    ASSERT_EQ(m_ctrl->Play(0, 0, 2), 1);
    ASSERT_TRUE(PumpUntil([&] { return m_owner.m_ended > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return !m_ctrl->IsPlaying(); })) << "the worker ends after the last loop";
    Pump();
    EXPECT_EQ(m_owner.m_ended, 1);
    EXPECT_EQ(m_ctrl->GetCurrentFrame(), 3) << "the last frame stays";

    m_owner.m_ended = 0;
    ASSERT_EQ(m_ctrl->Play(0, 0, 0), 1);
    PumpUntil([] { return false; }, 300);  // some dozens of rounds
    EXPECT_TRUE(m_ctrl->IsPlaying());
    EXPECT_EQ(m_ctrl->Stop(), 1);
    EXPECT_FALSE(m_ctrl->IsPlaying());
    Pump();
    EXPECT_EQ(m_owner.m_ended, 0);
}

TEST_F(AnimationCtrlTest, SteppingWrapsAndNeedsFrames)
{
    // Nothing to show before frames are set; Stop is always safe.
    EXPECT_EQ(m_ctrl->ShowFrame(0), 0);
    EXPECT_EQ(m_ctrl->PrevFrame(), 0);
    EXPECT_EQ(m_ctrl->NextFrame(), 0);
    EXPECT_EQ(m_ctrl->Stop(), 1);
    EXPECT_EQ(m_ctrl->Stop(), 1);
    EXPECT_EQ(m_ctrl->StopPlaying(), 1);

    m_ctrl->SetFrames(m_frames);
    const struct {
        bool forward;
        int expected;
    } steps[] = { { false, 3 }, { false, 2 }, { true, 3 }, { true, 0 }, { true, 1 } };
    for (const auto& step : steps) {
        EXPECT_EQ(step.forward ? m_ctrl->NextFrame() : m_ctrl->PrevFrame(), 1);
        EXPECT_EQ(m_ctrl->GetCurrentFrame(), step.expected);
    }
    // Showing a frame leaves the current one alone.
    EXPECT_EQ(m_ctrl->ShowFrame(3), 1);
    EXPECT_EQ(m_ctrl->GetCurrentFrame(), 1);
    EXPECT_EQ(m_ctrl->SetBackground(RGB(255, 255, 255)), ::GetSysColor(COLOR_INFOBK));

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    m_ctrl->UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(m_owner.m_hWnd, CString(VN_TEST_OUTPUT "/animation-control-frame3.png")));
}

TEST_F(AnimationCtrlTest, PlayingFramesReachTheWindow)
{
    HIMGBITMAPLIST slow = MakeFrames(4, 20);
    m_ctrl->SetFrames(slow);
    m_ctrl->Play(0, 0, 0);
    // The second frame is drawn by the user-interface thread once the
    // worker has asked for it.
    ASSERT_TRUE(PumpUntil([&] { return m_ctrl->GetCurrentFrame() == 1; }));
    PumpUntil([] { return false; }, 50);
    m_ctrl->Stop();
    // On a busy machine playing may have gone on a frame or two: the window
    // shows the frame it stopped on, a band of that frame's colour.
    const int frame = m_ctrl->GetCurrentFrame();
    static const COLORREF bands[] = { RGB(220, 30, 30), RGB(30, 160, 30), RGB(30, 60, 220), RGB(230, 170, 0) };
    m_ctrl->UpdateWindow();
    CClientDC dc(m_ctrl.get());
    const CRect shown = m_ctrl->GetDisplayRect();
    EXPECT_EQ(dc.GetPixel(shown.left + frame * 10 + 5, shown.top + 10), bands[frame]) << "frame " << frame << "'s band";
    EXPECT_EQ(dc.GetPixel(shown.left + (frame + 2) % 4 * 10 + 5, shown.top + 10), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(2, 2), ::GetSysColor(COLOR_INFOBK)) << "the background around the frame";
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    EXPECT_TRUE(::VnSaveWindowImage(m_owner.m_hWnd, CString(VN_TEST_OUTPUT "/animation-control-playing.png")));
    m_ctrl->SetFrames(nullptr);
    ImgDestroyBitmapList(slow);
}

// Stopped, restarted and destroyed a thousand times while the window
// repaints: no hang (each Stop ends within a playback step) and, in the
// sanitizer build, no report.
TEST_F(AnimationCtrlTest, StopRestartAndDestroyWhilePlayingAThousandTimes)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        auto ctrl = std::make_unique<CAnimationCtrl>(&m_owner);
        ASSERT_TRUE(ctrl->Create(&m_owner, CRect(80, 10, 142, 52), 3413));
        ctrl->SetFrames(m_frames);
        ctrl->Play(0, 0, i % 3);
        ctrl->Invalidate();
        Pump();
        ctrl->Stop();
        ctrl->Play(0, 0, 0);
        ctrl->RedrawWindow();
        if (i % 2 == 0)
            ctrl->DestroyWindow();  // the window's end stops the worker
        ctrl.reset();
    }
    Pump();
    RecordProperty("seconds", static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count()));
}

} // namespace

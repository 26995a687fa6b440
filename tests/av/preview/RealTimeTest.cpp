// The engine playing the cross-fade timeline in real time into the paced null
// sound device and a preview window: only what arrives and in what order is
// checked, never how fast.
#include "ClipReaders.h"
#include "Timelines.h"

#include "Cmd/pipeline/AudioManufactureThread.h"
#include "Cmd/pipeline/VideoManufactureThread.h"
#include "engine/RenderEngine.h"
#include "engine/clock/Clock.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"

#include <AVPreview/VideoPreviewWindow.h>
#include <AVPreview/VideoWindowDevice.h>

#include <gtest/gtest.h>
#include <vnsound.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace RealTimeTests {

class RecordingWindowDevice : public CVideoWindowDevice
{
public:
    bool Render(CVideoFrame* frame) override
    {
        {
            std::lock_guard lock(m_lock);
            m_frames.push_back(frame);
        }
        return CVideoWindowDevice::Render(frame);
    }
    std::vector<Kernel::CPtr<CVideoFrame>> Frames()
    {
        std::lock_guard lock(m_lock);
        return m_frames;
    }

private:
    std::mutex m_lock;
    std::vector<Kernel::CPtr<CVideoFrame>> m_frames;
};

class RecordingAudioDevice : public CAudioWaveDevice
{
public:
    bool Render(CAudioFrame* frame, HANDLE event) override
    {
        {
            std::lock_guard lock(m_lock);
            m_frames.push_back(frame);
        }
        return CAudioWaveDevice::Render(frame, event);
    }
    std::vector<Kernel::CPtr<CAudioFrame>> Frames()
    {
        std::lock_guard lock(m_lock);
        return m_frames;
    }

private:
    std::mutex m_lock;
    std::vector<Kernel::CPtr<CAudioFrame>> m_frames;
};

std::atomic<int> g_ends { 0 };

void Observe(CPlayable*, NotifyMsg msg, LONGLONG, DWORD_PTR)
{
    if (msg == Notify_StreamsEnded)
        ++g_ends;
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

TEST(RealTime, TimelinePlaysIntoThePreviewWindowInOrderAndEndsOnce)
{
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(FALSE);
    ClipLibrary clips;
    const std::wstring a = clips.Add("A.clip", 1, 75);
    const std::wstring b = clips.Add("B.clip", 2, 100);
    const std::wstring sa = clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
    const std::wstring sb = clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));

    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    engine->AddObserver(&Observe, 0);
    ASSERT_TRUE(engine->Init(true));
    CAudioStreamInfo sound;
    sound.GetPCMFormat() = CPCMFormat(44100, 16, 2);
    CVideoStreamInfo video = ClipFormat(0);
    video.SetFrameRate(25.0);
    ASSERT_TRUE(engine->SetFormats(&sound, &video));
    engine->GetVideoThread()->SetPlayTree(RecordCrossFade(a, b).Get());
    engine->GetAudioThread()->SetPlayTree(RecordTwoClips(sa, sb).Get());

    // The preview dialog's window, showing the preview at half size.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 320),
                                nullptr, 0));
    CVideoPreviewWindow window;
    window.OnParentCreate(&parent, 101);
    window.Init(engine.Get(), CPreviewOptions { 0, 0, 0, 0 });
    window.MoveRect(CRect(20, 16, 380, 304), false);
    window.SetViewTransform(Q2DLtGeneral(0.5, 0, 0, 0, 0.5, 0), false);
    Kernel::CPtr<RecordingWindowDevice> device(new RecordingWindowDevice);
    engine->GetPreview()->SetVideoDevice(device.Get());
    EXPECT_EQ(device->GetDisplayWindow(), window.GetSafeHwnd());
    Kernel::CPtr<RecordingAudioDevice> audio(new RecordingAudioDevice);
    engine->GetPreview()->SetAudioDevice(audio.Get());
    engine->GetClock()->SetAudioDevice(audio.Get());

    g_ends = 0;
    CTPos end(25);
    end.SetToStandardRate(25.0);
    engine->SetEndTime(end);
    engine->Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (g_ends == 0 && std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(g_ends, 1);
    // Whatever comes after the end is not a second end.
    for (int i = 0; i < 20; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine->Stop();
    EXPECT_TRUE(engine->WaitForState(PlayState_Stop, 30000));
    EXPECT_EQ(g_ends, 1);

    const auto shown = device->Frames();
    ASSERT_FALSE(shown.empty());
    LONG last = -1;
    for (const auto& frame : shown) {
        // Clip A's frames carry their number in blue (frame x 3).
        const LONG number = PixelAt(*frame, 0, 0).b / 3;
        EXPECT_GT(number, last);
        last = number;
    }
    EXPECT_LE(last, 24);
    EXPECT_GT(device->GetRenderedFrames(), 0);

    const auto played = audio->Frames();
    LONGLONG samples = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(played[i].Get(), played[j].Get()) << "block " << i << " played twice";
        const auto valid = played[i]->GetValidRange();
        samples += valid.GetRight() - valid.GetLeft();
    }
    EXPECT_EQ(samples, 44100);

    window.OnParentDestroy();
    window.DestroyWindow();
    parent.DestroyWindow();
    ASSERT_TRUE(engine->Exit(30000));
    engine->RemoveObserver(&Observe, 0);
    engine = nullptr;
}

} // namespace RealTimeTests

// The engine playing the cross-fade timeline in real time into the paced null
// sound device and a preview window: only what arrives and in what order is
// checked, never how fast.
#include "RealTimeSupport.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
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

// Atomic, so the test's loop can read the count whichever thread the observer is called on.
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

// Plays one second of the timeline through recording devices, pumping messages on the test's
// thread until the end is announced, then checks what the devices received.
TEST(RealTime, TimelinePlaysIntoThePreviewWindowInOrderAndEndsOnce)
{
    RealTimeSupport::CrossFadeClips clips;
    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    engine->AddObserver(&Observe, 0);
    ASSERT_TRUE(clips.Install(*engine));

    // The preview dialog's window, showing the preview at half size.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 320),
                                nullptr, 0));
    CVideoPreviewWindow window;
    window.OnParentCreate(&parent, 101);
    window.Init(engine.Get(), CPreviewOptions { 0, 0, 0, 0 });
    // The rectangle is 360 x 288, which is a 720 x 576 picture at the half scale set next.
    window.MoveRect(CRect(20, 16, 380, 304), false);
    window.SetViewTransform(Q2DLtGeneral(0.5, 0, 0, 0, 0.5, 0), false);
    Kernel::CPtr<RealTimeSupport::CRecordingVideo<CVideoWindowDevice>> device(
        new RealTimeSupport::CRecordingVideo<CVideoWindowDevice>);
    engine->GetPreview()->SetVideoDevice(device.Get());
    EXPECT_EQ(device->GetDisplayWindow(), window.GetSafeHwnd());
    Kernel::CPtr<RealTimeSupport::CRecordingAudio> audio(new RealTimeSupport::CRecordingAudio);
    engine->GetPreview()->SetAudioDevice(audio.Get());
    // The clock gets the same sound device as the preview, so both work from one device.
    engine->GetClock()->SetAudioDevice(audio.Get());

    // Cleared just before Play, so that only ends announced from here on are counted.
    g_ends = 0;
    // 25 frames at 25 a second make one second, which is the 44100 samples expected of the sound
    // below.
    CTPos end(25);
    end.SetToStandardRate(25.0);
    engine->SetEndTime(end);
    engine->Play();
    // The 120 seconds are only a limit for a run that hangs. The loop leaves at the first end, and
    // it has to pump because the windows belong to this thread.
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
    // The recordings are read only after the engine has reported the stopped state, so playback is
    // no longer adding to them.
    EXPECT_TRUE(engine->WaitForState(PlayState_Stop, 30000));
    EXPECT_EQ(g_ends, 1);

    RealTimeSupport::ExpectFramesInOrder(device->Frames(), 24);
    EXPECT_GT(device->GetRenderedFrames(), 0);
    RealTimeSupport::ExpectBlocksOnceEach(audio->Frames(), 44100);

    // The preview window lets go of its parent before either window is destroyed, and the engine
    // exits after both. The observer stays registered until the exit is done, and the devices and
    // clips outlive this reference to the engine.
    window.OnParentDestroy();
    window.DestroyWindow();
    parent.DestroyWindow();
    ASSERT_TRUE(engine->Exit(30000));
    engine->RemoveObserver(&Observe, 0);
    engine = nullptr;
}

} // namespace RealTimeTests

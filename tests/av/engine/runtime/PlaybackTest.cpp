// The engine playing a recorded timeline into the real-time null sound device:
// what reaches the outputs, in what order, and that every thread ends. No
// assertion depends on how fast anything runs.
#include "ClipReaders.h"
#include "Timelines.h"

#include "engine/RenderEngine.h"

#include "Cmd/pipeline/AudioManufactureThread.h"
#include "Cmd/pipeline/VideoManufactureThread.h"
#include "engine/clock/Clock.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/devices/VideoMemoryDevice.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace PlaybackTests {

constexpr auto kPatience = std::chrono::seconds(120);

CTPos Frames(LONGLONG count)
{
    CTPos position(count);
    position.SetToStandardRate(25.0);
    return position;
}

// Keeps every frame shown, in order.
class RecordingVideoDevice : public CVideoMemoryDevice
{
public:
    bool Render(CVideoFrame* frame) override
    {
        {
            std::lock_guard lock(m_lock);
            m_frames.push_back(frame);
        }
        return CVideoMemoryDevice::Render(frame);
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

// Keeps every block played, in order.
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

class Playback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(FALSE);
        m_a = m_clips.Add("A.clip", 1, 75);
        m_b = m_clips.Add("B.clip", 2, 100);
        m_sa = m_clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
        m_sb = m_clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
    }

    // A started engine with the timelines installed and the formats set.
    Kernel::CPtr<CRenderEngine> MakeEngine()
    {
        Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
        engine->AddObserver(&Playback::Observe, reinterpret_cast<DWORD_PTR>(this));
        EXPECT_TRUE(engine->Init(true));
        CAudioStreamInfo audio;
        audio.GetPCMFormat() = CPCMFormat(44100, 16, 2);
        CVideoStreamInfo video = ClipFormat(0);
        video.SetFrameRate(25.0);
        EXPECT_TRUE(engine->SetFormats(&audio, &video));
        engine->GetVideoThread()->SetPlayTree(RecordCrossFade(m_a, m_b).Get());
        engine->GetAudioThread()->SetPlayTree(RecordTwoClips(m_sa, m_sb).Get());
        return engine;
    }
    void Finish(Kernel::CPtr<CRenderEngine>& engine)
    {
        ASSERT_TRUE(engine->Exit(30000));
        EXPECT_FALSE(engine->IsThreadRunning());
        // Every engine thread has ended with the engine's.
        EXPECT_FALSE(engine->GetClock()->IsExecuting());
        EXPECT_FALSE(engine->GetVideoThread()->IsExecuting());
        EXPECT_FALSE(engine->GetAudioThread()->IsExecuting());
        EXPECT_FALSE(engine->GetPreview()->GetAudioThread()->IsExecuting());
        EXPECT_FALSE(engine->GetPreview()->GetVideoThread()->IsExecuting());
        engine->RemoveObserver(&Playback::Observe, reinterpret_cast<DWORD_PTR>(this));
        engine = nullptr;
    }

    static void Observe(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
    {
        auto* self = reinterpret_cast<Playback*>(cookie);
        std::lock_guard lock(self->m_lock);
        if (msg == Notify_StreamsEnded)
            ++self->m_ends;
        if (msg == Notify_StateReached)
            self->m_states.push_back(PlayState(parameter));
        self->m_changed.notify_all();
    }
    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kPatience, condition);
    }

    ClipLibrary m_clips;
    std::wstring m_a, m_b, m_sa, m_sb;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ends { 0 };
    std::vector<PlayState> m_states;
};

TEST_F(Playback, ATimelinePlaysEveryBlockOnceAndEveryFrameInOrderAndEndsOnce)
{
    Kernel::CPtr<CRenderEngine> engine = MakeEngine();
    Kernel::CPtr<RecordingVideoDevice> video(new RecordingVideoDevice);
    Kernel::CPtr<RecordingAudioDevice> audio(new RecordingAudioDevice);
    engine->GetPreview()->SetVideoDevice(video.Get());
    engine->GetPreview()->SetAudioDevice(audio.Get());
    engine->GetClock()->SetAudioDevice(audio.Get());
    // One second of the timeline: 25 frames, and the sound up to there.
    engine->SetEndTime(Frames(25));
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return m_ends > 0; }));
    // Whatever comes after the end is not a second end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine->Stop();
    ASSERT_TRUE(WaitFor([&] { return !m_states.empty() && m_states.back() == PlayState_Stop; }));
    EXPECT_EQ(m_ends, 1);

    const auto shown = video->Frames();
    ASSERT_FALSE(shown.empty());
    LONG last = -1;
    for (const auto& frame : shown) {
        // Clip A's frames carry their number in blue (frame x 3).
        const LONG number = PixelAt(*frame, 0, 0).b / 3;
        EXPECT_GT(number, last);
        last = number;
    }
    EXPECT_LE(last, 24);

    const auto played = audio->Frames();
    LONGLONG samples = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(played[i].Get(), played[j].Get()) << "block " << i << " played twice";
        const auto valid = played[i]->GetValidRange();
        samples += valid.GetRight() - valid.GetLeft();
    }
    EXPECT_EQ(samples, 44100);
    Finish(engine);
}

TEST_F(Playback, EngineThreadStress)
{
    for (int round = 0; round < 3; ++round) {
        Kernel::CPtr<CRenderEngine> engine = MakeEngine();
        std::atomic<bool> reading { true };
        std::thread reader([&] {
            while (reading) {
                (void)engine->GetTimelineTime();
                CVideoFrame* frame = nullptr;
                engine->GetVideoPreviewFrame(&frame);
                if (frame)
                    frame->Release();
                std::this_thread::yield();
            }
        });
        {
            std::lock_guard lock(m_lock);
            m_states.clear();
        }
        engine->Play();
        engine->Seek(Frames(60));
        engine->SetPlayRate(2.0);
        engine->Pause();
        engine->Refresh();
        engine->StartFlush();
        engine->EndFlush(500);
        engine->Seek(Frames(10), true);
        engine->SetPlayRate(1.0);
        engine->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        engine->Stop();
        ASSERT_TRUE(WaitFor([&] { return !m_states.empty() && m_states.back() == PlayState_Stop; }));
        reading = false;
        reader.join();
        Finish(engine);
    }
}

} // namespace PlaybackTests

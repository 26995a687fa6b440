// The engine playing a recorded timeline into the real-time null sound device:
// what reaches the outputs, in what order, and that every thread ends. No
// assertion depends on how fast anything runs.
#include "RealTimeSupport.h"

#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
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

// Limit on a wait for the engine. A wait returns as soon as its condition holds, so the length
// costs a passing run nothing and only decides when a hang becomes a failure.
constexpr auto kPatience = std::chrono::seconds(120);

CTPos Frames(LONGLONG count)
{
    CTPos position(count);
    position.SetToStandardRate(25.0);
    return position;
}

class Playback : public ::testing::Test
{
protected:
    // A started engine with the timelines installed and the formats set.
    Kernel::CPtr<CRenderEngine> MakeEngine()
    {
        Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
        // The fixture's address is the cookie, so Observe, a static function, can find its way
        // back to this object. Finish has to remove exactly the same pair.
        engine->AddObserver(&Playback::Observe, reinterpret_cast<DWORD_PTR>(this));
        EXPECT_TRUE(m_clips.Install(*engine));
        return engine;
    }
    void Finish(Kernel::CPtr<CRenderEngine>& engine)
    {
        ASSERT_TRUE(engine->Exit(30000));
        // These checks mean something only after Exit has succeeded, which is why a failed Exit
        // leaves the function first.
        EXPECT_FALSE(engine->IsThreadRunning());
        // Every engine thread has ended with the engine's.
        EXPECT_FALSE(engine->GetClock()->IsExecuting());
        EXPECT_FALSE(engine->GetVideoThread()->IsExecuting());
        EXPECT_FALSE(engine->GetAudioThread()->IsExecuting());
        EXPECT_FALSE(engine->GetPreview()->GetAudioThread()->IsExecuting());
        EXPECT_FALSE(engine->GetPreview()->GetVideoThread()->IsExecuting());
        // Comes after the threads have ended and before the pointer is cleared, as the call still
        // needs the engine.
        engine->RemoveObserver(&Playback::Observe, reinterpret_cast<DWORD_PTR>(this));
        engine = nullptr;
    }

    // Records what the engine reports. The test's own thread looks at the same fields, so they
    // change under m_lock. Messages other than the two recorded ones also wake the waiters, which
    // then test their condition again and go on waiting.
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
    // The condition runs with m_lock held, so it may read m_ends and m_states directly but must
    // not lock m_lock itself, as the mutex is not recursive. Returns false if the condition still
    // fails after kPatience.
    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kPatience, condition);
    }

    RealTimeSupport::CrossFadeClips m_clips;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ends { 0 };
    // States in the order they were reached; the last element is the latest one.
    std::vector<PlayState> m_states;
};

TEST_F(Playback, ATimelinePlaysEveryBlockOnceAndEveryFrameInOrderAndEndsOnce)
{
    Kernel::CPtr<CRenderEngine> engine = MakeEngine();
    Kernel::CPtr<RealTimeSupport::CRecordingVideo<CVideoMemoryDevice>> video(
        new RealTimeSupport::CRecordingVideo<CVideoMemoryDevice>);
    Kernel::CPtr<RealTimeSupport::CRecordingAudio> audio(new RealTimeSupport::CRecordingAudio);
    engine->GetPreview()->SetVideoDevice(video.Get());
    engine->GetPreview()->SetAudioDevice(audio.Get());
    // The clock and the preview share one audio device object.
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

    RealTimeSupport::ExpectFramesInOrder(video->Frames(), 24);
    RealTimeSupport::ExpectBlocksOnceEach(audio->Frames(), 44100);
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
            // The fixture's list outlives each round's engine. Without the clearing, the stop left
            // by the previous round would satisfy the wait below at once.
            std::lock_guard lock(m_lock);
            m_states.clear();
        }
        // The requests follow one another without waiting for the states they ask for, while the
        // reader keeps polling. What is checked is only that the stop is reached and the threads
        // end.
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
        // The reader must be gone before Finish, which clears the pointer that its lambda captured
        // by reference.
        reading = false;
        reader.join();
        Finish(engine);
    }
}

} // namespace PlaybackTests

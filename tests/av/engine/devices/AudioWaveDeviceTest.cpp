// The wave-out audio device on the null sound device with the stepped clock:
// nested pauses, buffers with an event, closing and opening while paused,
// the sample count and reaping.
#include "engine/devices/AudioRenderCallback.h"
#include "engine/devices/AudioWaveDevice.h"

#include <Kernel/Ptr.h>
#include <vnsound.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// What the device told its feeder.
class Feeder : public CAudioRenderCallback {
public:
    // Runs on a thread other than the test's, so both vectors are filled under the lock.
    void OnBufferDone(CAudioFrame* frame) override
    {
        std::lock_guard guard(m_lock);
        m_buffersDone.push_back(frame);
        m_threads.push_back(std::this_thread::get_id());
    }
    // Takes no lock: frames come back when the test itself calls ClearBuffers or Close, and the
    // vector is read after that.
    void OnFrameDone(CAudioFrame* frame) override { m_framesDone.push_back(frame); }

    // Returns a copy made under the lock, so a test can compare it while the device's thread may
    // still be appending.
    std::vector<CAudioFrame*> BuffersDone()
    {
        std::lock_guard guard(m_lock);
        return m_buffersDone;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard guard(m_lock);
        return m_threads;
    }
    std::vector<CAudioFrame*> m_framesDone;

private:
    std::mutex m_lock;
    std::vector<CAudioFrame*> m_buffersDone;
    std::vector<std::thread::id> m_threads;
};

class WaveDevice : public ::testing::Test {
protected:
    // The synthetic device and the stepped clock are chosen before the device is created, so time
    // moves in these tests only when StepMs is called.
    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(TRUE);
        m_device = new CAudioWaveDevice;
        m_device->SetCallback(&m_feeder);
    }
    void TearDown() override
    {
        // The device is closed and released while the stepped clock is still on and the feeder
        // still exists; Close also succeeds for tests that never opened it or closed it already.
        m_device->Close();
        m_device = nullptr;
        VnSoundUseSteppedClock(FALSE);
    }

    // A 16-bit stereo frame at 44.1 kHz of samples sample times, valid over [first, end).
    static Kernel::CPtr<CAudioFrame> Frame(LONG samples, LONG first, LONG end)
    {
        Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
        // The buffer's size comes from samples alone; the valid range is set separately, so a
        // frame can hold more memory than it plays.
        EXPECT_TRUE(buffer->Create(DWORD(samples), 2, AudioSample_Int16, AudioLayout_Interleaved, true));
        Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
        frame->SetBuffer(buffer.Get());
        frame->SetSampleRate(44100);
        frame->SetValidRange(Kernel::CInterval<LONG>(first, end));
        return frame;
    }
    static Kernel::CPtr<CAudioFrame> Frame(LONG samples) { return Frame(samples, 0, samples); }
    // The clock is stepped in microseconds, so 10 ms is passed as 10000 and plays 441 samples at
    // 44.1 kHz.
    static void StepMs(DWORD ms) { VnSoundStepClock(ms * 1000); }

    Feeder m_feeder;
    Kernel::CPtr<CAudioWaveDevice> m_device;
};

TEST_F(WaveDevice, TheSampleCountIsAllOnesWhileClosed)
{
    // 4294967295 is 0xFFFFFFFF, which keeps a closed device apart from an open one that has played
    // nothing yet and reports 0.
    EXPECT_EQ(m_device->GetRenderedSamples(), 4294967295u);
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    EXPECT_EQ(m_device->GetRenderedSamples(), 0u);
    ASSERT_TRUE(m_device->Close());
    EXPECT_FALSE(m_device->IsOpen());
    EXPECT_EQ(m_device->GetRenderedSamples(), 4294967295u);
    EXPECT_TRUE(m_device->Close());  // closing a closed device is fine
    EXPECT_FALSE(m_device->Flush());
}

TEST_F(WaveDevice, PausesNestAndTheLastResumeRestarts)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    // 4410 samples last 100 ms, longer than the 60 ms of unpaused time below, so the count never
    // stops merely because the data ran out.
    auto frame = Frame(4410);
    ASSERT_TRUE(m_device->Render(frame.Get(), nullptr));
    StepMs(10);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
    ASSERT_TRUE(m_device->Pause());
    ASSERT_TRUE(m_device->Pause());
    ASSERT_TRUE(m_device->Resume());
    // Two pauses less one resume leave one outstanding, so the 50 ms step that follows must add
    // nothing.
    EXPECT_TRUE(m_device->IsPause());
    StepMs(50);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
    ASSERT_TRUE(m_device->Resume());
    EXPECT_FALSE(m_device->IsPause());
    StepMs(50);
    // 50 ms at 44.1 kHz is 2205 samples, added to the 441 heard before the pause.
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u + 2205u);
}

TEST_F(WaveDevice, RenderPlaysOnlyTheFramesValidSamples)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    // A short last block: 4410 sample times of memory, 441 of them valid from 100.
    auto frame = Frame(4410, 100, 541);
    ASSERT_TRUE(m_device->Render(frame.Get(), nullptr));
    EXPECT_EQ(m_device->GetBufferCount(), 1);
    // The 441 valid samples last exactly 10 ms: after 9 ms the buffer is still playing, and the
    // tenth finishes it.
    StepMs(9);
    EXPECT_TRUE(m_feeder.BuffersDone().empty());
    StepMs(1);
    EXPECT_EQ(m_feeder.BuffersDone(), std::vector<CAudioFrame*>({ frame.Get() }));
    StepMs(200);
    // Had the whole 4410 samples been queued, the long step would have carried the count past 441.
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
}

TEST_F(WaveDevice, ReapingGivesFramesBackInOrderAndLetsThemGo)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    auto first = Frame(441), second = Frame(441);
    ASSERT_TRUE(m_device->Render(first.Get(), nullptr));
    ASSERT_TRUE(m_device->Render(second.Get(), nullptr));
    // Rendering adds a context to the frame, which stays until the buffer is reaped.
    EXPECT_EQ(first->GetContextCount(), 1);
    StepMs(20);
    ASSERT_EQ(m_feeder.BuffersDone().size(), 2u);
    // OnBufferDone comes from another thread, which is why the feeder locks; giving frames back is
    // left to ClearBuffers.
    for (std::thread::id thread : m_feeder.Threads())
        EXPECT_NE(thread, std::this_thread::get_id());
    // Finished buffers still count until they are reaped.
    EXPECT_EQ(m_device->GetBufferCount(), 2);
    EXPECT_TRUE(m_feeder.m_framesDone.empty());  // nothing is given back before reaping
    m_device->ClearBuffers();
    EXPECT_EQ(m_feeder.m_framesDone, std::vector<CAudioFrame*>({ first.Get(), second.Get() }));
    EXPECT_EQ(m_device->GetBufferCount(), 0);
    EXPECT_EQ(first->GetContextCount(), 0);
    // One reference is left, the test's own, so the device has dropped its hold on the frame.
    EXPECT_EQ(first->GetRefCount(), 1);
}

TEST_F(WaveDevice, ABufferWithAnEventPlaysOnAPausedDeviceThenPausesItBeforeTheEventIsSet)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    ASSERT_TRUE(m_device->Pause());
    // Manual-reset and initially set: the timeout below can then only mean that Render reset it,
    // and waiting does not change its state.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    auto frame = Frame(441);
    ASSERT_TRUE(m_device->Render(frame.Get(), event));
    // A buffer with an event lifts the pause so that it can be heard; without an event a buffer
    // waits for Resume.
    EXPECT_FALSE(m_device->IsPause());
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // reset by Render
    StepMs(10);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
    ASSERT_EQ(m_feeder.BuffersDone().size(), 1u);
    // Heard, but output has not paused yet: its owner is not woken.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Reaping is the step that brings the pause back and sets the event, so an owner waiting on it
    // depends on someone calling ClearBuffers.
    m_device->ClearBuffers();
    EXPECT_TRUE(m_device->IsPause());
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(m_feeder.m_framesDone.empty());  // an event's buffer is not given back to the feeder

    // Output really stopped: the next buffer waits for a resume.
    auto next = Frame(441);
    ASSERT_TRUE(m_device->Render(next.Get(), nullptr));
    StepMs(50);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
    ASSERT_TRUE(m_device->Resume());
    StepMs(10);
    // The count carries on across the pause: 441 from the event's buffer and 441 from this one.
    EXPECT_EQ(m_device->GetRenderedSamples(), 882u);
    CloseHandle(event);
}

TEST_F(WaveDevice, CloseOfATwicePausedDeviceReturnsItsBuffersAndLeavesNoPause)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    ASSERT_TRUE(m_device->Pause());
    ASSERT_TRUE(m_device->Pause());
    auto frame = Frame(441);
    ASSERT_TRUE(m_device->Render(frame.Get(), nullptr));
    // The frame never played, yet Close gives it back through OnFrameDone with no ClearBuffers
    // call, and drops both pauses at once.
    ASSERT_TRUE(m_device->Close());
    EXPECT_FALSE(m_device->IsOpen());
    EXPECT_FALSE(m_device->IsPause());
    EXPECT_EQ(m_device->GetBufferCount(), 0);
    EXPECT_EQ(m_feeder.m_framesDone, std::vector<CAudioFrame*>({ frame.Get() }));

    // Opened again, it plays at once.
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    ASSERT_TRUE(m_device->Render(frame.Get(), nullptr));
    StepMs(10);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
}

TEST_F(WaveDevice, OpenWhilePausedOpensPaused)
{
    // A pause is accepted and counted on a closed device, and Open keeps it; Close, by contrast,
    // clears the pauses.
    ASSERT_TRUE(m_device->Pause());
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    EXPECT_TRUE(m_device->IsPause());
    auto frame = Frame(441);
    ASSERT_TRUE(m_device->Render(frame.Get(), nullptr));
    StepMs(50);
    EXPECT_EQ(m_device->GetRenderedSamples(), 0u);
    ASSERT_TRUE(m_device->Resume());
    StepMs(10);
    EXPECT_EQ(m_device->GetRenderedSamples(), 441u);
}

TEST_F(WaveDevice, FlushReturnsEveryBufferAndKeepsThePause)
{
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    ASSERT_TRUE(m_device->Pause());
    auto first = Frame(441), second = Frame(441);
    ASSERT_TRUE(m_device->Render(first.Get(), nullptr));
    ASSERT_TRUE(m_device->Render(second.Get(), nullptr));
    ASSERT_TRUE(m_device->Flush());
    EXPECT_TRUE(m_device->IsPause());
    // Flushed frames are checked after reaping, and come back in the order they were rendered
    // although neither was heard.
    m_device->ClearBuffers();
    EXPECT_EQ(m_feeder.m_framesDone, std::vector<CAudioFrame*>({ first.Get(), second.Get() }));
    auto next = Frame(441);
    ASSERT_TRUE(m_device->Render(next.Get(), nullptr));
    // 20 ms is twice the length of the buffer, so it would have played in full had the flush
    // lifted the pause.
    StepMs(20);
    EXPECT_EQ(m_device->GetRenderedSamples(), 0u);  // still paused after the flush
}

TEST_F(WaveDevice, AFrameWithoutSamplesOrAClosedDeviceIsRefused)
{
    Kernel::CPtr<CAudioFrame> empty = new CAudioFrame;
    EXPECT_FALSE(m_device->Render(empty.Get(), nullptr));
    ASSERT_TRUE(m_device->Open(CPCMFormat()));
    // Repeated on an open device, so that the refusal can be put down to the frame having no
    // buffer.
    EXPECT_FALSE(m_device->Render(empty.Get(), nullptr));
    EXPECT_EQ(m_device->GetBufferCount(), 0);
}

// The same frames through ALSA, into alsa-lib's "null" PCM: no sound card, and
// it takes samples as fast as they come, so only completion and counts show.
TEST(WaveDeviceOverAlsa, FramesCompleteAndTheSampleCountAdvances)
{
    setenv("VN_MEDIA_DEVICES", "system", 1);
    setenv("VN_SOUND_PCM", "null", 1);
    Feeder feeder;
    Kernel::CPtr<CAudioWaveDevice> device = new CAudioWaveDevice;
    device->SetCallback(&feeder);
    ASSERT_TRUE(device->Open(CPCMFormat(44100, 16, 2)));
    std::vector<Kernel::CPtr<CAudioFrame>> frames;
    DWORD last = device->GetRenderedSamples();
    EXPECT_EQ(last, 0u);
    for (int i = 0; i < 5; ++i) {
        Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
        ASSERT_TRUE(buffer->Create(4410, 2, AudioSample_Int16, AudioLayout_Interleaved, true));
        Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
        frame->SetBuffer(buffer.Get());
        // Each round is valid for 441 samples fewer (4410, 3969, 3528, 3087, 2646) while the
        // memory stays at 4410, so the count must follow the valid range.
        frame->SetValidRange(Kernel::CInterval<LONG>(0, 4410 - 441 * i));
        ASSERT_TRUE(device->Render(frame.Get(), nullptr));
        frames.push_back(frame);
        // There is no stepped clock here, so completion is polled for at most 1000 waits of 5 ms,
        // about five seconds.
        for (int wait = 0; wait < 1000 && feeder.BuffersDone().size() < size_t(i + 1); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(feeder.BuffersDone().size(), size_t(i + 1));
        device->ClearBuffers();
        const DWORD now = device->GetRenderedSamples();
        EXPECT_EQ(now, last + DWORD(4410 - 441 * i));
        last = now;
    }
    EXPECT_EQ(feeder.m_framesDone.size(), 5u);
    EXPECT_EQ(device->GetBufferCount(), 0);
    EXPECT_TRUE(device->Close());
    // The environment belongs to the process, so the PCM choice is removed for tests that run
    // later.
    unsetenv("VN_SOUND_PCM");
}

} // namespace

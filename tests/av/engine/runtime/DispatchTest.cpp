// The dispatch threads between the warehouses and the devices: when frames are
// shown or dropped, when the end of the stream is told, the scrub after a seek.
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"
#include "engine/clock/Clock.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/devices/VideoMemoryDevice.h"
#include "engine/dispatch/AudioDispatchThread.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace QuarnAV;

namespace DispatchTests {

// Bounds every polling wait, so a condition that never comes true fails the test instead of
// hanging it.
constexpr auto kPatience = std::chrono::seconds(30);

// Polls once a millisecond until the condition holds and returns false when the patience runs out.
// It serves counters that other threads change without signalling anything.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

CTRange Samples(LONGLONG first, LONGLONG end)
{
    // Both ends are scaled at 44.1 kHz: Samples(0, 4410) covers 100 ms, and equal arguments give a
    // range without length, as the end-of-stream pushes use.
    CTPos a(first), b(end);
    a.SetToStandardRate(44100.0);
    b.SetToStandardRate(44100.0);
    return CTRange(a, b, true, false);
}

// Fails each Render but otherwise behaves as the memory device, so a dropped frame can only come
// from the refusal.
class RefusingDevice : public CVideoMemoryDevice
{
public:
    bool Render(CVideoFrame*) override { return false; }
};

// One row of the video test: which part refuses, and how many of the two pushed frames must be
// counted as shown and as dropped.
struct VideoCase
{
    const char* name;
    bool flushClock;
    bool refusingDevice;
    LONG shown;
    LONG dropped;
};

// Pushes two due frames in each case and requires the warehouse to empty, whether the frames reach
// the device or not. A refusal must cost the frame and never block the queue.
TEST(VideoDispatch, FramesArePassedOnOrDroppedSoTheWarehouseNeverStalls)
{
    // The synthetic devices and the stepped clock are chosen before the first device is made.
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(TRUE);
    for (const VideoCase& c : { VideoCase { "due at once", false, false, 2, 0 },
                                VideoCase { "clock refuses while flushing", true, false, 0, 2 },
                                VideoCase { "device refuses", false, true, 0, 2 } }) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CVideoWarehouse> warehouse(new CVideoWarehouse);
        Kernel::CPtr<CClock> clock(new CClock(nullptr));
        Kernel::CPtr<CVideoDevice> device(c.refusingDevice ? new RefusingDevice : new CVideoMemoryDevice);
        Kernel::CPtr<CVideoDispatchThread> thread(new CVideoDispatchThread(nullptr));
        // The thread gets its warehouse, clock and device before Pause sets it going.
        thread->SetWarehouse(warehouse.Get());
        thread->SetClock(clock.Get());
        thread->SetDevice(device.Get());
        warehouse->Pause();
        clock->Pause();
        ASSERT_TRUE(thread->Pause());
        // A flushing clock refuses advises, so the thread has no time to wait for and must drop
        // both frames.
        if (c.flushClock)
            clock->StartFlush();
        // The paused clock stands at 0: both frames' times have come.
        Kernel::CPtr<CVideoFrame> first(new CVideoFrame), second(new CVideoFrame);
        // The ranges start at -2 and 0 samples, at or before the clock's 0, so neither frame has
        // to wait for time to pass.
        ASSERT_TRUE(warehouse->Push(first.Get(), Samples(-2, -1)));
        ASSERT_TRUE(warehouse->Push(second.Get(), Samples(0, 1)));
        // The counts are read as soon as the warehouse is empty, which relies on a frame being
        // counted no later than it leaves the warehouse.
        ASSERT_TRUE(Eventually([&] { return warehouse->GetCount() == 0; }));
        EXPECT_EQ(thread->GetShownCount(), c.shown);
        EXPECT_EQ(thread->GetDroppedCount(), c.dropped);
        if (c.shown) {
            Kernel::CPtr<CVideoFrame> current;
            current.Attach(device->GetFrame());
            // The device keeps the frame rendered last, so the second has replaced the first.
            EXPECT_EQ(current.Get(), second.Get());
        }
        if (c.flushClock)
            clock->EndFlush();
        thread->Stop();
        ASSERT_TRUE(thread->WaitForState(PlayState_Stop, 10000));
        clock->Stop();
        warehouse->Stop();
    }
    VnSoundUseSteppedClock(FALSE);
}

// Runs an audio dispatch thread between a warehouse and a synthetic wave device, and counts in
// m_ends how often the engine says that the streams ended. Sound plays only when a test steps the
// clock.
class AudioDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(TRUE);
        m_engine = new CRenderEngine;
        // The fixture's address is the cookie by which Observe finds its counter. RemoveObserver
        // must be given the same function and cookie.
        m_engine->AddObserver(&AudioDispatch::Observe, reinterpret_cast<DWORD_PTR>(this));
        m_warehouse = new CAudioWarehouse;
        m_device = new CAudioWaveDevice;
        m_thread = new CAudioDispatchThread(m_engine.Get());
        m_thread->SetWarehouse(m_warehouse.Get());
        m_thread->SetDevice(m_device.Get());
        m_warehouse->Pause();
        ASSERT_TRUE(m_thread->Pause());
    }
    void TearDown() override
    {
        // Every change passes through pause.
        m_thread->Pause();
        EXPECT_TRUE(m_thread->WaitForState(PlayState_Pause, 10000));
        // The pause has been reached by now, so the stop starts from a settled state. The thread
        // is fully stopped before the warehouse and the observer go.
        m_thread->Stop();
        EXPECT_TRUE(m_thread->WaitForState(PlayState_Stop, 10000));
        m_warehouse->Stop();
        m_thread = nullptr;
        m_engine->RemoveObserver(&AudioDispatch::Observe, reinterpret_cast<DWORD_PTR>(this));
        VnSoundUseSteppedClock(FALSE);
    }
    // Can run on the dispatch thread while the test reads the counter, hence the atomic m_ends.
    static void Observe(CPlayable*, NotifyMsg msg, LONGLONG, DWORD_PTR cookie)
    {
        if (msg == Notify_StreamsEnded)
            ++reinterpret_cast<AudioDispatch*>(cookie)->m_ends;
    }
    // Makes a 16-bit stereo frame at 44.1 kHz whose samples all count as valid: Block(4410) is 100
    // ms of sound.
    static Kernel::CPtr<CAudioFrame> Block(LONG samples)
    {
        Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
        EXPECT_TRUE(buffer->Create(DWORD(samples), 2, AudioSample_Int16, AudioLayout_Interleaved, true));
        Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
        frame->SetBuffer(buffer.Get());
        frame->SetSampleRate(44100);
        frame->SetValidRange(Kernel::CInterval<LONG>(0, samples));
        return frame;
    }
    void Play()
    {
        ASSERT_TRUE(m_thread->Play());
        ASSERT_TRUE(m_thread->WaitForState(PlayState_Play, 10000));
    }

    Kernel::CPtr<CRenderEngine> m_engine;
    Kernel::CPtr<CAudioWarehouse> m_warehouse;
    Kernel::CPtr<CAudioWaveDevice> m_device;
    Kernel::CPtr<CAudioDispatchThread> m_thread;
    std::atomic<int> m_ends { 0 };
};

TEST_F(AudioDispatch, EndOfStreamWaitsForTheBlocksStillInTheDevice)
{
    // The video stream has ended already: the sound's end completes the pair.
    m_engine->NotifyEndOfStream();
    Play();
    ASSERT_TRUE(m_warehouse->Push(Block(4410).Get(), Samples(0, 4410)));
    // The block must be in the device before the end marker is pushed, or the marker would find
    // nothing to wait for.
    ASSERT_TRUE(Eventually([&] { return m_thread->GetInFlight() == 1; }));
    // A push without a frame and with an empty range marks the end of the stream.
    ASSERT_TRUE(m_warehouse->PushWait(nullptr, Samples(4410, 4410), 10000));
    // The marker stays in the warehouse while the block is in flight, and the end is not told yet.
    ASSERT_TRUE(Eventually([&] { return m_warehouse->GetCount() == 1; }));
    EXPECT_EQ(m_ends.load(), 0);
    // Lets the device play the block out. Only then is the marker taken and the end told, once.
    VnSoundStepClock(200000);
    ASSERT_TRUE(Eventually([&] { return m_ends.load() == 1; }));
    EXPECT_EQ(m_warehouse->GetCount(), 0);
    // Running dry at the end of the stream is not counted as an underrun.
    EXPECT_EQ(m_thread->GetUnderruns(), 0);
}

TEST_F(AudioDispatch, EndOfStreamWithNothingInTheDeviceIsToldAtOnce)
{
    m_engine->NotifyEndOfStream();
    Play();
    // No block went before the marker, so the end must be told without the clock being stepped.
    ASSERT_TRUE(m_warehouse->Push(nullptr, Samples(0, 0)));
    ASSERT_TRUE(Eventually([&] { return m_ends.load() == 1; }));
}

TEST_F(AudioDispatch, OnlyASeekWhilePausedPlaysTheFirstBlockOnTheScrubDevice)
{
    struct Case
    {
        bool seekWhilePaused;
        LONG scrubbed;
    };
    // The case without a seek runs first, before any block could have gone to the scrub device.
    for (const Case& c : { Case { false, 0 }, Case { true, 1 } }) {
        // The thread enters the flush before the warehouse and leaves it after, so it resumes only
        // when the warehouse works normally again. The seek flag is set in between, before the
        // next block can arrive.
        m_thread->StartFlush();
        m_warehouse->StartFlush();
        m_thread->SetSeekWhilePaused(c.seekWhilePaused);
        m_warehouse->EndFlush();
        m_thread->EndFlush();
        // The flush gave back what the device held.
        ASSERT_TRUE(Eventually([&] { return m_thread->GetInFlight() == 0; }));
        ASSERT_TRUE(m_warehouse->Push(Block(4410).Get(), Samples(0, 4410)));
        // The main device takes the block in both cases; the scrub device gets it in addition
        // after a paused seek.
        ASSERT_TRUE(Eventually([&] { return m_thread->GetInFlight() == 1; }));
        EXPECT_EQ(m_thread->GetScrubDevice()->GetBufferCount(), c.scrubbed);
        // The main device stays paused: nothing it holds has played.
        VnSoundStepClock(200000);
        EXPECT_EQ(m_thread->GetInFlight(), 1);
    }
}

} // namespace DispatchTests

// The playback clock: positions from the device, held while paused, advises.
#include "engine/clock/Clock.h"
#include "engine/clock/RefClock.h"
#include "engine/devices/AudioDevice.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

using namespace QuarnAV;

namespace ClockTests {

// A device whose count of played samples the test sets.
class CountingDevice : public CAudioDevice
{
public:
    bool Open(const CPCMFormat& format) override { m_format = format; return true; }
    bool IsOpen() const override { return true; }
    bool Render(CAudioFrame*, HANDLE) override { return true; }
    bool Pause() override { return true; }
    bool IsPause() const override { return false; }
    bool Resume() override { return true; }
    bool Flush() override { return true; }
    const CPCMFormat& GetFormat() const override { return m_format; }
    // Gives the test's number as it stands, so the clock sees playback advance only when a test
    // changes m_samples.
    DWORD GetRenderedSamples() override { return m_samples.load(); }

    // Atomic because the test changes it while the clock, which signals advises from another
    // thread, may be reading it.
    std::atomic<DWORD> m_samples { 0 };
    CPCMFormat m_format { 44100, 16, 2 };
};

// Ticks of a count of samples at 44.1 kHz.
CTPos Samples(LONGLONG count)
{
    // The bare count is rescaled from 44100 per second, so Samples(441) is 10 ms and
    // Samples(44100) one second.
    CTPos position(count);
    position.SetToStandardRate(44100.0);
    return position;
}

// Gives each test a clock driven by a CountingDevice. Tests move playback by hand through
// m_samples, change state through Go and get their events from Event, which TearDown closes.
class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = new CountingDevice;
        m_clock = new CClock(nullptr);
        m_clock->SetAudioDevice(m_device.Get());
    }
    void TearDown() override
    {
        // The clock is stopped and let go before the events are closed, because an advise still
        // queued holds one of these handles.
        m_clock->Stop();
        m_clock = nullptr;
        for (HANDLE event : m_events)
            ::CloseHandle(event);
    }
    HANDLE Event()
    {
        // Manual reset keeps the event set after a wait, so IsSet can look at it repeatedly
        // without using up the signal.
        HANDLE event = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        m_events.push_back(event);
        return event;
    }
    void Go(PlayState state)
    {
        m_clock->SetState(state);
        // SetState only asks for the change, so the wait is what lets a test rely on the new
        // state. A failed ASSERT here leaves Go but not the calling test.
        ASSERT_TRUE(m_clock->WaitForState(state, 5000));
    }
    // A timeout of zero polls: it tells whether the event is set now and never blocks.
    static bool IsSet(HANDLE event) { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    Kernel::CPtr<CountingDevice> m_device;
    Kernel::CPtr<CClock> m_clock;
    std::vector<HANDLE> m_events;
};

// Walks one clock through pause, playout, play and stop, moving the device count between reads to
// tell a live position from a held one.
TEST_F(ClockTest, PositionFollowsTheDeviceOnlyWhilePlayingOrAllowedToPlayOut)
{
    Go(PlayState_Pause);
    // The device claims a full second, yet the paused clock must stay at the position it was
    // paused at, which is 0.
    m_device->m_samples = 44100;
    EXPECT_EQ(m_clock->GetPlaybackTime(), CTPos());
    EXPECT_EQ(m_clock->GetPlaybackTime(), CTPos());
    // Allowing playout makes the paused clock read the device again, so 44100 and then 88200
    // samples show through.
    m_clock->SetAllowPlayout(true);
    EXPECT_EQ(m_clock->GetPlaybackTime(), Samples(44100));
    m_device->m_samples = 88200;
    EXPECT_EQ(m_clock->GetPlaybackTime(), Samples(88200));
    m_clock->SetAllowPlayout(false);
    // With playout off again the clock keeps the last position it gave, 88200, and ignores the
    // move to 100000.
    m_device->m_samples = 100000;
    EXPECT_EQ(m_clock->GetPlaybackTime(), Samples(88200));

    Go(PlayState_Play);
    EXPECT_EQ(m_clock->GetPlaybackTime(), Samples(100000));
    // A device that cannot tell counts as the start.
    m_device->m_samples = CAudioDevice::kNoSampleCount;
    EXPECT_EQ(m_clock->GetPlaybackTime(), CTPos());
    // Pausing takes the device count of that moment, 4410, and holds it. The later 8820 must not
    // show, and stopping returns the position to 0.
    m_device->m_samples = 4410;
    Go(PlayState_Pause);
    m_device->m_samples = 8820;
    EXPECT_EQ(m_clock->GetPlaybackTime(), Samples(4410));
    Go(PlayState_Stop);
    EXPECT_EQ(m_clock->GetPlaybackTime(), CTPos());
}

TEST_F(ClockTest, PastAdviseIsSignalledAtOnceWithTheAllOnesCookie)
{
    Go(PlayState_Pause);
    m_clock->SetAllowPlayout(true);
    m_device->m_samples = 44100;
    // Playback stands at 44100 samples, so the three positions lie before it or exactly on it. A
    // position equal to the current one already counts as reached.
    for (const CTPos& at : { CTPos(), Samples(44100), Samples(100) }) {
        HANDLE event = Event();
        ULONGLONG cookie = 0;
        ASSERT_TRUE(m_clock->AdvisePlaybackTime(at, event, &cookie));
        EXPECT_TRUE(IsSet(event));
        EXPECT_EQ(cookie, CClock::kSignalledCookie);
        // Unadvise accepts the all-ones cookie although no entry stands behind it, so callers need
        // no special case for an advise that was signalled at once.
        EXPECT_TRUE(m_clock->Unadvise(cookie));
    }
    EXPECT_EQ(m_clock->GetAdviseCount(), 0u);
}

TEST_F(ClockTest, AdvisesAtOnePositionAreAllSignalledWhenPlaybackReachesIt)
{
    Go(PlayState_Pause);
    // Playing starts while the device still reports 0 samples, so the three advises below lie
    // ahead and have to be queued.
    Go(PlayState_Play);
    HANDLE first = Event(), second = Event(), later = Event();
    ULONGLONG a = 0, b = 0, c = 0;
    ASSERT_TRUE(m_clock->AdvisePlaybackTime(Samples(441), first, &a));
    ASSERT_TRUE(m_clock->AdvisePlaybackTime(Samples(441), second, &b));
    // One hour ahead, so this advise must still be waiting when the other two are signalled.
    ASSERT_TRUE(m_clock->AdvisePlaybackTime(Samples(44100 * 3600), later, &c));
    // Cookies grow in the order of the calls, even for two advises at the same position.
    EXPECT_LT(a, b);
    EXPECT_FALSE(IsSet(first));
    // The timer wakes 10 ms after the advise; the device has passed it by then.
    m_device->m_samples = 882;
    HANDLE both[2] = { first, second };
    EXPECT_EQ(::WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsSet(later));
    EXPECT_EQ(m_clock->GetAdviseCount(), 1u);
    // Signalling takes an advise off the queue, so its cookie is no longer known. The one an hour
    // ahead is still queued and can be withdrawn.
    EXPECT_FALSE(m_clock->Unadvise(a));
    EXPECT_TRUE(m_clock->Unadvise(c));
    EXPECT_EQ(m_clock->GetAdviseCount(), 0u);
}

TEST_F(ClockTest, FlushRefusesAdvisesAndDropsQueuedOnesUnsignalled)
{
    Go(PlayState_Pause);
    m_clock->SetAllowPlayout(true);
    m_device->m_samples = 4410;
    HANDLE queued = Event(), refused = Event();
    ULONGLONG cookie = 0;
    // The device stands at 0.1 s and the advise at 10 s, so it is queued rather than signalled.
    ASSERT_TRUE(m_clock->AdvisePlaybackTime(Samples(441000), queued, &cookie));
    m_clock->StartFlush();
    // During a flush the clock reads 0, although playout is allowed and the device reports 4410
    // samples.
    EXPECT_EQ(m_clock->GetPlaybackTime(), CTPos());
    // Position 0 would otherwise be signalled at once, so the refusal comes from the flush alone.
    EXPECT_FALSE(m_clock->AdvisePlaybackTime(CTPos(), refused, nullptr));
    EXPECT_FALSE(IsSet(refused));
    m_clock->EndFlush();
    EXPECT_EQ(m_clock->GetAdviseCount(), 0u);
    EXPECT_FALSE(IsSet(queued));
    // The flush dropped the queued advise without setting its event. A waiter therefore cannot
    // count on being woken by a flush, and the old cookie finds nothing.
    EXPECT_FALSE(m_clock->Unadvise(cookie));
}

// A graph that keeps every sync source it is told.
class SourceRecorder : public IMediaFilter
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Only counts. The recorder lives on the test's stack, so Release must not delete it when the
    // count reaches zero.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override
    {
        // Keeps the bare pointer without taking a reference. The entries are only compared as
        // addresses and never called through.
        m_sources.push_back(clock);
        return m_answer;
    }
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }

    std::vector<IReferenceClock*> m_sources;
    // What SetSyncSource returns. Tests change it to see whether the graph was asked and whether
    // its answer is passed on.
    HRESULT m_answer { S_OK };
    ULONG m_refs { 1 };
};

TEST_F(ClockTest, TheReferenceClockReadsPlaybackTimeAndTellsItsGraphsTheirSource)
{
    SourceRecorder first, second;
    {
        Kernel::CPtr<DShow::CRefClock> reference(new DShow::CRefClock);
        // Paired with the Release at the end of this block.
        reference->AddRef();
        IReferenceClock* self = reference.Get();
        // Without a playback clock a graph is told to use none.
        EXPECT_EQ(reference->SetGraph(&first), S_OK);
        EXPECT_EQ(first.m_sources, (std::vector<IReferenceClock*>{ nullptr }));
        EXPECT_EQ(reference->SetClock(m_clock.Get()), S_OK);
        EXPECT_EQ(first.m_sources.back(), self);
        // The same kind of change (a clock for a clock) tells nobody again.
        first.m_answer = E_FAIL;
        // The graph would now answer E_FAIL, so S_OK shows it was not asked. Its two entries are
        // the null from SetGraph and the source from the first SetClock.
        EXPECT_EQ(reference->SetClock(m_clock.Get()), S_OK);
        EXPECT_EQ(first.m_sources.size(), 2u);
        // A new graph: the old one lets go, the new one takes this clock and
        // its answer comes back.
        second.m_answer = VFW_E_NOT_STOPPED;
        EXPECT_EQ(reference->SetGraph(&second), VFW_E_NOT_STOPPED);
        EXPECT_EQ(first.m_sources.back(), nullptr);
        EXPECT_EQ(second.m_sources.back(), self);
        // Going from a clock to none is a real change, so the graph is told again and its refusal
        // comes back to the caller.
        EXPECT_EQ(reference->SetClock(nullptr), VFW_E_NOT_STOPPED);
        EXPECT_EQ(second.m_sources.back(), nullptr);

        // Playback position in 100-ns units: 44100 played samples are one second.
        reference->SetClock(m_clock.Get());
        m_clock->SetAllowPlayout(true);
        m_device->m_samples = 44100;
        EXPECT_EQ(reference->GetPrivateTime(), 10000000);
        // The largest DWORD reads as position 0, not as the roughly 27 hours that many samples
        // would last.
        m_device->m_samples = 4294967295u;
        EXPECT_EQ(reference->GetPrivateTime(), 0);
        reference->SetGraph(nullptr);
        reference->Release();
    }
    EXPECT_EQ(second.m_sources.back(), nullptr);
}

} // namespace ClockTests

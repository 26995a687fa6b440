/*
 * Reports the playback position and sets events when it reaches requested points. The position
 * comes from the DV source if one is set, otherwise from the audio device's sample count, or from
 * a held value when not playing. Advises wait in a set ordered by position; one timer is armed for
 * the earliest, and the worker thread in Go wakes on it, signals what is due and arms it again.
 * Where locks nest, the order is advise, position, device.
 */
#include "engine/clock/Clock.h"

#include "engine/devices/AudioDevice.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"

#include <windows.h>

#include <exception>

namespace QuarnAV {

namespace {

// The timer wakes 0.1 ms past the advise, so that the advise is due by then.
constexpr LONGLONG kTimerSlack = 1000;

} // namespace

CClock::CClock(IEngineServices* engine)
    : CPlayable(engine)
{
    // Auto-reset: each wait that returns for the timer consumes its signal, so one expiry leads to
    // one RunTimer.
    m_timer = ::CreateWaitableTimer(nullptr, FALSE, nullptr);
    SetPriority(THREAD_PRIORITY_TIME_CRITICAL);
}

CClock::~CClock()
{
    // The worker waits on the timer handle, so it must have ended before the handle is closed.
    Abort();
    WaitUntilFinished(INFINITE);
    if (m_timer)
        ::CloseHandle(m_timer);
}

CTPos CClock::GetDeviceTime()
{
    if (CClockPositionSource* dv = m_dvPreview)
        return dv->GetDevicePosition();
    Kernel::CPtr<CAudioDevice> device;
    {
        // The counted copy keeps the device alive while it is queried, without holding the lock
        // during the calls.
        CLockNow lock(&m_deviceLock);
        device = m_device;
    }
    if (!device)
        return CTPos();
    const DWORD samples = device->GetRenderedSamples();
    // A device that cannot tell says so with all ones.
    CTPos position(LONGLONG(samples == CAudioDevice::kNoSampleCount ? 0 : samples));
    position.SetToStandardRate(double(device->GetFormat().GetSampleRate()));
    return position;
}

CTPos CClock::GetPlaybackTime()
{
    if (IsFlushing())
        return CTPos();
    // While not playing the held position is returned, unless playout is allowed; then the device
    // is still followed.
    if (!IsPlaying()) {
        CLockNow lock(&m_positionLock);
        if (!m_allowPlayout)
            return m_held;
    }
    return GetDeviceTime();
}

bool CClock::AdvisePlaybackTime(const CTPos& position, HANDLE event, ULONGLONG* cookie)
{
    if (IsFlushing())
        return false;
    const CTPos now = GetPlaybackTime();
    // Already reached: the event is set at once and nothing is queued, and the special cookie
    // makes a later Unadvise succeed.
    if (now >= position) {
        if (cookie)
            *cookie = kSignalledCookie;
        ::SetEvent(event);
        return true;
    }
    CLockNow lock(&m_adviseLock);
    // The rising cookie also orders advises at equal positions, so the set keeps both.
    const Advise advise { position, m_nextCookie++, event };
    if (cookie)
        *cookie = advise.cookie;
    // A later advise needs no arming now, since RunTimer arms the timer for whatever is next.
    const bool earliest = m_advises.empty() || advise < *m_advises.begin();
    m_advises.insert(advise);
    if (earliest)
        ArmTimer(now);
    return true;
}

bool CClock::Unadvise(const ULONGLONG& cookie)
{
    if (cookie == kSignalledCookie)
        return true;
    CLockNow lock(&m_adviseLock);
    // The set is ordered by position, so a cookie has to be searched for. The timer may stay armed
    // for a removed advise; that wake-up finds nothing due and arms the next.
    for (auto it = m_advises.begin(); it != m_advises.end(); ++it)
        if (it->cookie == cookie) {
            m_advises.erase(it);
            return true;
        }
    return false;
}

void CClock::ArmTimer(const CTPos& now)
{
    if (m_advises.empty())
        return;
    // An advise 1 ms ahead is 8,820,000 ticks away: divided by 882 that is 10,000 units, and with
    // the slack the due time is -11,000. Callers pass a time before the earliest position, which
    // keeps the value negative and so relative.
    LARGE_INTEGER due;
    // Negative: relative, in 100-ns units.
    due.QuadPart = -((m_advises.begin()->position - now).Ticks() / 882 + kTimerSlack);
    ::SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE);
}

void CClock::RunTimer()
{
    CLockNow lock(&m_adviseLock);
    if (m_advises.empty())
        return;
    const CTPos now = GetPlaybackTime();
    while (!m_advises.empty() && m_advises.begin()->position <= now) {
        ::SetEvent(m_advises.begin()->event);
        m_advises.erase(m_advises.begin());
    }
    // The sound may lag behind the system timer; what is not yet due gets a new wait for the
    // remaining distance.
    ArmTimer(now);
}

void CClock::Go()
{
    OnStateChange(PlayState_Play);
    try {
        HANDLE handles[2] = { GetAbortEvent(), m_timer };
        // The abort event comes first, so it wins when both are signalled. A failed wait also ends
        // the loop.
        while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            RunTimer();
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR);
    } catch (...) {
        ShowEngineMessage(CString(L"The playback clock stopped after an unexpected error."), MB_ICONERROR);
    }
    // Reached after an abort and after an error alike, so the state does not stay at play without
    // a worker.
    OnStateChange(PlayState_Pause);
}

void CClock::SetAllowPlayout(bool allow)
{
    // The position as the clock reports it now, held from here on.
    const CTPos now = GetPlaybackTime();
    CLockNow lock(&m_positionLock);
    m_held = now;
    m_allowPlayout = allow;
}

bool CClock::IsAllowPlayout()
{
    CLockNow lock(&m_positionLock);
    return m_allowPlayout;
}

void CClock::SetAudioDevice(CAudioDevice* device)
{
    CLockNow lock(&m_deviceLock);
    m_device = device;
}

CAudioDevice* CClock::GetAudioDevice()
{
    CLockNow lock(&m_deviceLock);
    return m_device.Get();
}

void CClock::SetDVPreview(CClockPositionSource* source)
{
    m_dvPreview = source;
}

size_t CClock::GetAdviseCount()
{
    CLockNow lock(&m_adviseLock);
    return m_advises.size();
}

bool CClock::StopToPause()
{
    // The worker runs only while playing.
    OnStateChange(PlayState_Pause);
    return true;
}

void CClock::PauseToPlay()
{
    // Go reports the play state from the new thread; if no thread starts, the state falls back to
    // pause here.
    if (!Start())
        OnStateChange(PlayState_Pause);
}

void CClock::PlayToPause()
{
    {
        // The position is taken before the worker is told to end, so the paused clock has a value
        // to stand at.
        CLockNow lock(&m_positionLock);
        if (!m_allowPlayout)
            m_held = GetDeviceTime();
    }
    Abort();
}

void CClock::PauseToStop()
{
    {
        CLockNow lock(&m_positionLock);
        // After a stop the clock reports the initial position again, not the point of the last
        // pause.
        m_held = CTPos();
    }
    OnStateChange(PlayState_Stop);
}

void CClock::StartFlush()
{
    CPlayable::StartFlush();
    ::CancelWaitableTimer(m_timer);
}

void CClock::EndFlush()
{
    {
        CLockNow lock(&m_adviseLock);
        // Queued advises are dropped without setting their events.
        m_advises.clear();
        ::CancelWaitableTimer(m_timer);
        CLockNow position(&m_positionLock);
        m_held = CTPos();
    }
    CPlayable::EndFlush();
}

} // namespace QuarnAV

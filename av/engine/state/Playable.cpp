/*
 * Runs a playable object through stop, pause and play, one neighbouring state at a time, and tells
 * its observers when a state is reached. A request sets a target and clears the state event, then
 * calls a transition hook; the event is set again once the target is reported reached. In DoState
 * an object without children reports at once, while a parent observes its children, passes the
 * state down and reports after the last of them has. One lock serialises requests, a second guards
 * target, reached state and reports, and a third guards the observer list.
 */
#include "Playable.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace QuarnAV {

CPlayable::CPlayable(IEngineServices* engine)
    : m_engine(engine)
{
    // Both events are manual-reset and start signalled: no flush is running and no transition is
    // pending.
    m_flushEvent = ::CreateEvent(nullptr, TRUE, TRUE, nullptr);
    m_stateEvent = ::CreateEvent(nullptr, TRUE, TRUE, nullptr);
}

CPlayable::~CPlayable()
{
    if (m_flushEvent)
        ::CloseHandle(m_flushEvent);
    if (m_stateEvent)
        ::CloseHandle(m_stateEvent);
}

void CPlayable::BeginTransition(PlayState state)
{
    // Target and event change together, so that a late report of the old
    // state cannot mark the new target as reached.
    std::lock_guard<std::mutex> lock(m_reportLock);
    ::ResetEvent(m_stateEvent);
    m_target = state;
    // A report of the old target that slipped in after the clear belongs to no
    // transition of the new one.
    m_reportedChildren.clear();
    m_stateChanged.notify_all();
}

// Acts only when the target is pause; with any other target it returns without a transition.
void CPlayable::Stop()
{
    CSingleLock lock(&m_stateLock, TRUE);
    if (GetState() != PlayState_Pause)
        return;
    OnStateClear();
    BeginTransition(PlayState_Stop);
    PauseToStop();
}

bool CPlayable::Pause()
{
    CSingleLock lock(&m_stateLock, TRUE);
    switch (GetState()) {
    case PlayState_Stop:
        // Earlier reports are dropped and the children unobserved before the new target is set, so
        // the hook starts with an empty tally.
        OnStateClear();
        BeginTransition(PlayState_Pause);
        if (!StopToPause()) {
            // Nothing will report a pause that could not start: settle back in stop.
            std::lock_guard<std::mutex> report(m_reportLock);
            m_target = m_reached = PlayState_Stop;
            ::SetEvent(m_stateEvent);
            m_stateChanged.notify_all();
            return false;
        }
        return true;
    case PlayState_Play:
        OnStateClear();
        BeginTransition(PlayState_Pause);
        PlayToPause();
        return true;
    default:
        return true;
    }
}

// Play starts from pause only. On a stopped object nothing changes, yet the result is still true,
// so true doesn't mean that playback has begun.
bool CPlayable::Play()
{
    CSingleLock lock(&m_stateLock, TRUE);
    if (GetState() == PlayState_Pause) {
        OnStateClear();
        BeginTransition(PlayState_Play);
        PauseToPlay();
    }
    return true;
}

bool CPlayable::SetState(PlayState state)
{
    switch (state) {
    case PlayState_Stop:
        Stop();
        return true;
    case PlayState_Pause:
        return Pause();
    case PlayState_Play:
        return Play();
    }
    return false;
}

// Returns the requested state, not the reached one, even when the wait times out; transitioning
// tells the two cases apart. The wait runs outside m_reportLock because MarkReached needs that
// lock to set the event.
PlayState CPlayable::GetState(bool* transitioning, DWORD ms)
{
    PlayState target;
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        target = m_target;
    }
    DWORD waited = ::WaitForSingleObject(m_stateEvent, ms);
    if (transitioning)
        *transitioning = waited != WAIT_OBJECT_0;
    return target;
}

bool CPlayable::IsState(PlayState state)
{
    return GetState() == state;
}

// A zero timeout makes this a poll. While a pause is under way, asking for pause gives false,
// although the target already matches.
bool CPlayable::IsStateFixedAs(PlayState state)
{
    bool transitioning = false;
    return GetState(&transitioning, 0) == state && !transitioning;
}

bool CPlayable::IsTransitioning()
{
    bool transitioning = false;
    GetState(&transitioning, 0);
    return transitioning;
}

PlayState CPlayable::GetReachedState() const
{
    std::lock_guard<std::mutex> lock(m_reportLock);
    return m_reached;
}

// Flushes nest: after two starts, the first end leaves the count at 1 and the event reset, and the
// second signals it.
void CPlayable::StartFlush()
{
    if (++m_flushCount == 1)
        ::ResetEvent(m_flushEvent);
}

void CPlayable::EndFlush()
{
    if (--m_flushCount == 0)
        ::SetEvent(m_flushEvent);
}

bool CPlayable::WaitForExit(DWORD ms)
{
    Stop();
    return WaitForState(PlayState_Stop, ms);
}

// The condition is tested under m_reportLock, the lock held when target and event change, so no
// wake-up is lost between test and wait. Returns false if the state hasn't settled by the
// deadline.
bool CPlayable::WaitForState(PlayState state, DWORD ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(m_reportLock);
    auto settled = [&] { return m_target == state && ::WaitForSingleObject(m_stateEvent, 0) == WAIT_OBJECT_0; };
    if (ms == INFINITE) {
        m_stateChanged.wait(lock, settled);
        return true;
    }
    return m_stateChanged.wait_until(lock, deadline, settled);
}

// The timeout applies to each child in turn, so three children with 100 ms may take about 300 ms.
// The child's wait stands before "&& ended" so that one failure doesn't skip the rest.
bool CPlayable::WaitForThreadsEnded(DWORD ms)
{
    const int count = GetChildObjectCount();
    bool ended = true;
    for (int i = 0; i < count; ++i)
        if (CPlayable* child = GetChildObject(i))
            ended = child->WaitForThreadsEnded(ms) && ended;
    return ended;
}

bool CPlayable::DoState(PlayState state)
{
    const int count = GetChildObjectCount();
    if (count == 0) {
        OnStateChange(state);
        return true;
    }
    for (int i = 0; i < count; ++i) {
        CPlayable* child = GetChildObject(i);
        // Observing comes before SetState, since a child may report from inside that call.
        Observe(child);
        // A child already settled there makes no transition and sends no
        // report: it counts as reported now.
        if (child->IsStateFixedAs(state))
            OnChildStateChange(child, state);
        else
            child->SetState(state);
    }
    return true;
}

void CPlayable::OnStateChange(PlayState state)
{
    MarkReached(state);
    NotifyObservers(Notify_StateReached, state);
}

// If play is requested while a pause is pending, a late pause report updates m_reached but leaves
// the event reset.
void CPlayable::MarkReached(PlayState state)
{
    std::lock_guard<std::mutex> lock(m_reportLock);
    m_reached = state;
    // A report that a newer request overtook leaves the object transitioning.
    if (state == m_target)
        ::SetEvent(m_stateEvent);
    m_stateChanged.notify_all();
}

void CPlayable::OnStateClear()
{
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        ::ResetEvent(m_stateEvent);
        m_reportedChildren.clear();
        m_stateChanged.notify_all();
    }
    UnobserveChildren();
}

// Counts each child once towards the current target. With three children, the first two reports
// return early and the third completes the parent; stale or repeated reports are ignored.
void CPlayable::OnChildStateChange(CPlayable* child, PlayState state)
{
    const size_t count = static_cast<size_t>(GetChildObjectCount());
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        if (state != m_target)
            return;
        if (std::find(m_reportedChildren.begin(), m_reportedChildren.end(), child) != m_reportedChildren.end())
            return;
        m_reportedChildren.push_back(child);
        if (m_reportedChildren.size() != count)
            return;
    }
    // Called after the lock's scope ends, because MarkReached takes the same non-recursive mutex.
    OnStateChange(state);
}

void CPlayable::Observe(CPlayable* child)
{
    if (child)
        child->AddObserver(&CPlayable::S_OnChildStateChange, reinterpret_cast<DWORD_PTR>(this));
}

void CPlayable::Unobserve(CPlayable* child)
{
    // The pair must equal the one Observe added, as RemoveObserver searches by equality.
    if (child)
        child->RemoveObserver(&CPlayable::S_OnChildStateChange, reinterpret_cast<DWORD_PTR>(this));
}

void CPlayable::UnobserveChildren()
{
    const int count = GetChildObjectCount();
    for (int i = 0; i < count; ++i)
        Unobserve(GetChildObject(i));
}

void CPlayable::S_OnChildStateChange(CPlayable* sender, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
{
    if (msg == Notify_StateReached && cookie)
        reinterpret_cast<CPlayable*>(cookie)->OnChildStateChange(sender, static_cast<PlayState>(parameter));
}

// Adding a pair already present does nothing, so one removal is enough to end its notifications.
void CPlayable::AddObserver(PlayableObserver callback, DWORD_PTR cookie)
{
    CSingleLock lock(&m_observerLock, TRUE);
    auto pair = std::make_pair(callback, cookie);
    if (std::find(m_observers.begin(), m_observers.end(), pair) == m_observers.end())
        m_observers.push_back(pair);
}

void CPlayable::RemoveObserver(PlayableObserver callback, DWORD_PTR cookie)
{
    CSingleLock lock(&m_observerLock, TRUE);
    auto it = std::find(m_observers.begin(), m_observers.end(), std::make_pair(callback, cookie));
    if (it != m_observers.end())
        m_observers.erase(it);
}

void CPlayable::NotifyObservers(NotifyMsg msg, LONGLONG parameter)
{
    // Callbacks run on a copy, outside the observer lock: a parent's callback
    // takes its own locks, and observers may change the list meanwhile.
    std::vector<std::pair<PlayableObserver, DWORD_PTR>> observers;
    {
        CSingleLock lock(&m_observerLock, TRUE);
        observers = m_observers;
    }
    for (const auto& [callback, cookie] : observers)
        if (callback)
            callback(this, msg, parameter, cookie);
}

} // namespace QuarnAV

/*
 * Keeps several source callbacks level by making the one that is ahead sleep. Each participant has
 * a position and an event, both handled under m_lock. WaitTurn asks ShouldWait whether anyone is
 * behind and sleeps on the event outside the lock; Report moves a position forward and Unregister
 * removes one, and both then call Wake so that the participant furthest behind looks again.
 */
#include "export/push/PushSourceCallbackSync.h"

#include "engine/module/LockNow.h"

#include <strmif.h>

namespace QuarnAV {

namespace {

// DirectShow's reference time counts 100 ns; the engine's ticks are 882 of those.
constexpr LONGLONG kReferenceTicks = 882;

} // namespace

CPushSourceCallbackSync::~CPushSourceCallbackSync()
{
    for (const Participant& p : m_participants)
        ::CloseHandle(p.event);
}

void CPushSourceCallbackSync::Register(CAVPushSourceCallback* callback)
{
    CLockNow lock(&m_lock);
    m_participants.push_back({ callback, 0, ::CreateEventW(nullptr, TRUE, TRUE, nullptr) });
}

void CPushSourceCallbackSync::Unregister(CAVPushSourceCallback* callback)
{
    CLockNow lock(&m_lock);
    for (auto it = m_participants.begin(); it != m_participants.end(); ++it) {
        if (it->callback == callback) {
            // A waiter may still hold the event: wake it before it goes.
            ::SetEvent(it->event);
            ::CloseHandle(it->event);
            m_participants.erase(it);
            break;
        }
    }
    // With no reporter the position is not compared, so the furthest behind of those left is woken
    // whatever its position.
    Wake(nullptr, 0);
}

HANDLE CPushSourceCallbackSync::ShouldWait(CAVPushSourceCallback* callback)
{
    const Participant* self = nullptr;
    for (const Participant& p : m_participants)
        if (p.callback == callback)
            self = &p;
    if (!self)
        return nullptr;
    for (const Participant& p : m_participants) {
        // Only a strictly smaller position holds a callback back: at the start all stand at 0, and
        // waiting on equals would stop them all. The reset happens under the lock, so a Report
        // that comes later sets the event after it and the wake is not lost.
        if (p.callback != callback && p.position < self->position) {
            ::ResetEvent(self->event);
            return self->event;
        }
    }
    return nullptr;
}

void CPushSourceCallbackSync::WaitTurn(CAVPushSourceCallback* callback, HANDLE abort)
{
    // Being woken only means that something changed, so the positions are compared again each time
    // round.
    for (;;) {
        HANDLE event = nullptr;
        {
            CLockNow lock(&m_lock);
            event = ShouldWait(callback);
            // Also null for a callback no longer in the group, which therefore does not wait.
            if (!event)
                return;
            // The event stays open while this callback is registered; a
            // duplicate keeps it valid across an unregister meanwhile.
            if (!::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), &event, 0, FALSE,
                                   DUPLICATE_SAME_ACCESS))
                return;
        }
        const HANDLE handles[] = { abort, event };
        const DWORD woke = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        ::CloseHandle(event);
        // The abort event comes first in the array and wins when both are signalled; a failed wait
        // returns as well.
        if (woke != WAIT_OBJECT_0 + 1)
            return;
    }
}

void CPushSourceCallbackSync::Report(CAVPushSourceCallback* callback, IMediaSample* sample)
{
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    CLockNow lock(&m_lock);
    // A sample that ends at 400000, which is 40 ms, puts the position at 352800000 ticks.
    const LONGLONG position = stop * kReferenceTicks;
    for (Participant& p : m_participants)
        if (p.callback == callback)
            p.position = position;
    Wake(callback, position);
}

LONGLONG CPushSourceCallbackSync::GetPosition(CAVPushSourceCallback* callback)
{
    CLockNow lock(&m_lock);
    for (const Participant& p : m_participants)
        if (p.callback == callback)
            return p.position;
    return -1;
}

void CPushSourceCallbackSync::Wake(CAVPushSourceCallback* reporter, LONGLONG position)
{
    const Participant* slowest = nullptr;
    for (const Participant& p : m_participants)
        if (p.callback != reporter && (!slowest || p.position < slowest->position))
            slowest = &p;
    // With another participant at 3, a report of 5 wakes it, but a report of 2 does not: it would
    // find the reporter behind it and go back to sleep.
    if (!slowest || (reporter && position < slowest->position))
        return;
    ::SetEvent(slowest->event);
}

} // namespace QuarnAV

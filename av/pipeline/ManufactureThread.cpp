/*
 * Runs a production loop that turns playback positions into frames and pushes them into a
 * warehouse. Go asks DoSample for one item, which maps the next range to the timeline, trims it at
 * the edge of the material and leaves the making to DoSampleAt in a derived class. In Go the
 * position moves on only after an accepted push or a failed item. Position, duration, seek time
 * and full range share m_positionLock, while m_threadLock keeps a flush from resetting the
 * position in the middle of a push.
 */
#include "pipeline/ManufactureThread.h"

#include "pipeline/Pipeline.h"

#include "Cmd/warehouses/Warehouse.h"

#include "engine/state/EngineServices.h"
#include "engine/frames/MediaFrame.h"
#include "engine/module/LockNow.h"
#include "records/Rec/RecList.h"

#include <objbase.h>
#include <windows.h>

#include <cmath>

namespace QuarnAV {

namespace {

constexpr DWORD kIdleStep = 10000;

CTPos MapPosition(const CTimeXForm& x, const CTPos& position)
{
    CDouble128 value(position.Ticks());
    x.ApplyTo(value);
    return CTPos(value.Round(Round_Mode(0)));
}

} // namespace

// Until SetFullRange is called the range runs from -2^62 to 2^62 - 1 ticks, so no ordinary
// position counts as past the end. Both events reset themselves when a wait returns on them.
CManufactureThread::CManufactureThread(IEngineServices* engine)
    : CPlayableThread(engine), m_dataEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_wakeEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_fullRange(CTPos(-4611686018427387904LL), CTPos(4611686018427387903LL), true, false),
      m_playTree(new Rec::CRecList(0))
{
}

CManufactureThread::~CManufactureThread()
{
    // The handles may be closed only once the thread has ended, because its waits use them.
    Abort();
    WaitUntilFinished(INFINITE);
    ::CloseHandle(m_wakeEvent);
    ::CloseHandle(m_dataEvent);
}

void CManufactureThread::SetPlayTree(Rec::CRecList* list)
{
    CLockNow lock(&m_playTreeLock);
    m_playTree = list;
}

Kernel::CPtr<Rec::CRecList> CManufactureThread::GetPlayTree()
{
    CLockNow lock(&m_playTreeLock);
    return m_playTree;
}

void CManufactureThread::SetSampleDuration(LONGLONG duration)
{
    CLockNow lock(&m_positionLock);
    m_duration = duration;
}

LONGLONG CManufactureThread::GetSampleDuration()
{
    CLockNow lock(&m_positionLock);
    return m_duration;
}

void CManufactureThread::SetSeekTime(const CTPos& time)
{
    CLockNow lock(&m_positionLock);
    m_seekTime = time;
}

void CManufactureThread::SetFullRange(const CTRange& range)
{
    CLockNow lock(&m_positionLock);
    m_fullRange.SetRange(range.GetLeft(), range.GetRight());
    m_fullRange.SetBoundary(range.IsClosedOnLeft(), range.IsClosedOnRight());
}

void CManufactureThread::SetWarehouse(CWarehouse* warehouse)
{
    m_warehouse = warehouse;
}

CTPos CManufactureThread::GetNextPlaybackStartPos()
{
    LONGLONG position = 0;
    {
        CLockNow lock(&m_positionLock);
        position = IsFlushing() ? 0 : m_position;
    }
    CTPos ticks(position);
    ticks.SetToStandardRate(GetSampleRate());
    return ticks;
}

void CManufactureThread::StartFlush()
{
    // The wake event frees a loop that waits for warehouse space or idles after an end marker.
    // Both waits hold m_threadLock, which EndFlush needs.
    CPlayableThread::StartFlush();
    ::SetEvent(m_wakeEvent);
}

void CManufactureThread::EndFlush()
{
    CLockNow thread(&m_threadLock);
    {
        CLockNow position(&m_positionLock);
        m_position = 0;
    }
    CPlayableThread::EndFlush();
}

void CManufactureThread::Go()
{
    ::CoInitialize(nullptr);
    {
        CLockNow lock(&m_positionLock);
        m_position = 0;
    }
    const HANDLE running[] = { GetAbortEvent(), GetFlushEvent() };
    const HANDLE idle[] = { GetAbortEvent(), m_wakeEvent };
    for (;;) {
        // Abort stands first in the array, so it wins when both events are signalled.
        if (::WaitForMultipleObjects(2, running, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        CMediaFrame* frame = nullptr;
        CTRange range;
        bool made = false;
        try {
            made = DoSample(&frame, range);
        } catch (...) {
            // One item that fails is skipped; production goes on with the next.
            made = false;
        }
        if (!made) {
            CLockNow lock(&m_positionLock);
            m_position += m_duration;
        } else if (CWarehouse* warehouse = m_warehouse.Get()) {
            CLockNow thread(&m_threadLock);
            const HANDLE space[] = { GetAbortEvent(), m_wakeEvent, warehouse->GetSpaceEvent() };
            // Only index 2, free space, leads to a push. After a wake the finished frame is
            // dropped and the loop returns to its first wait.
            if (::WaitForMultipleObjects(3, space, FALSE, INFINITE) == WAIT_OBJECT_0 + 2) {
                const bool pushed = warehouse->Push(frame, range);
                if (pushed) {
                    CLockNow lock(&m_positionLock);
                    m_position += m_duration;
                }
                // After a refused push or an end marker the thread idles until abort or a wake;
                // the timeout merely repeats the wait.
                if (!pushed || !frame)
                    while (::WaitForMultipleObjects(2, idle, FALSE, kIdleStep) == WAIT_TIMEOUT) {
                    }
            }
        }
        if (frame)
            frame->Release();
    }
    {
        CLockNow lock(&m_positionLock);
        m_position = 0;
    }
    ::CoUninitialize();
}

// A fresh pipeline carries one signal of its own, so the first poll after Start pulls the graph
// without waiting for an event. State 2 is done, 1 still waits for data, and anything else but
// NotPolled is a failure.
bool CManufactureThread::RunPipeline(CPipeline& pipeline)
{
    for (;;) {
        const int state = pipeline.Poll();
        if (state == 2)
            return true;
        if (state != 1 && state != CPipeline::NotPolled)
            return false;
        if (state == 1 && ::WaitForSingleObject(m_dataEvent, GetDataWait()) != WAIT_OBJECT_0)
            return false;
    }
}

CTRange CManufactureThread::NextPeriods()
{
    CLockNow lock(&m_positionLock);
    return CTRange(CTPos(m_position), CTPos(m_position + m_duration), true, false);
}

bool CManufactureThread::MapToTimeline(const CTRange& playback, CTimeXForm& x, CTRange& timeline, CTRange& ordered)
{
    x = CTimeXForm();
    if (IEngineServices* engine = GetEngine())
        engine->GetPlaybackToTimelineTransform(x, playback.GetLeft());
    timeline = CTRange(MapPosition(x, playback.GetLeft()), MapPosition(x, playback.GetRight()),
                       playback.IsClosedOnLeft(), playback.IsClosedOnRight());
    ordered = timeline;
    // In reverse play the mapped right end lies before the left. timeline keeps that direction,
    // ordered holds the same span with its ends swapped.
    if (ordered.GetRight() < ordered.GetLeft())
        ordered.SetRange(timeline.GetRight(), timeline.GetLeft());
    CTRange full;
    CTPos seek;
    {
        CLockNow lock(&m_positionLock);
        full = m_fullRange;
        seek = m_seekTime;
    }
    if (full.IsEmpty())
        return false;
    // Forward play ends when the span starts at or past the right end of the full range, unless
    // the seek time lies there too. With a full range of 0 to 100, a span from 100 to 110 is
    // refused for a seek time of 40 and let through for 100.
    if (x.GetScale() > 0 && ordered.GetLeft() >= full.GetRight() && !(seek >= full.GetRight()))
        return false;
    if (x.GetScale() < 0 && ordered.GetRight() <= full.GetLeft() && !(seek < full.GetLeft()))
        return false;
    return true;
}

bool CManufactureThread::DoSample(CMediaFrame** frame, CTRange& range)
{
    const double rate = GetSampleRate();
    CTRange periods = NextPeriods();
    range = periods;
    range.SetToStandardRate(rate);
    CTimeXForm x;
    CTRange timeline, ordered;
    // True with a null frame is the end marker that Go pushes.
    if (!MapToTimeline(range, x, timeline, ordered))
        return true;
    CTRange full;
    CTPos seek;
    {
        CLockNow lock(&m_positionLock);
        full = m_fullRange;
        seek = m_seekTime;
    }
    const bool forward = !(timeline.GetRight() < timeline.GetLeft());
    const bool straddlesEnd = forward && timeline.GetLeft() < full.GetRight() && !(timeline.GetRight() < full.GetRight()) &&
                              seek < full.GetRight();
    const bool straddlesStart = !forward && !(full.GetLeft() < timeline.GetRight()) &&
                                full.GetLeft() < timeline.GetLeft() && !(seek < full.GetLeft());
    // An item that crosses the edge is cut there: forward, 90 to 110 against a full range ending
    // at 100 becomes 90 to 100. The inverse transform then shortens the playback range to match.
    if (straddlesEnd || straddlesStart) {
        ordered &= full;
        timeline = ordered;
        if (!forward)
            timeline.SetRange(ordered.GetRight(), ordered.GetLeft());
        CTimeXForm back;
        if (x.GetInverse(back)) {
            range = timeline;
            back.ApplyTo(range, Round_Mode(0));
        }
        periods = range;
        periods.SetFromStandardRate(rate);
    }
    return DoSampleAt(frame, periods, CTimeXForm(timeline, periods));
}

} // namespace QuarnAV

/*
 * Keeps frames with their ranges in a list split by a cursor: items before it are handed out,
 * those from it on are waiting. Storing appends, taking moves the cursor on, and Remove erases.
 * Events tell waiters about room, data and closing. Where both locks are needed, the warehouse
 * lock is taken before the list lock, and neither is held during a wait.
 */
#include "Warehouse.h"

#include "engine/frames/MediaFrame.h"

#include <windows.h>

namespace QuarnAV {

CWarehouse::CWarehouse(int capacity)
    : m_capacity(capacity)
{
    // All three events are manual-reset, so each stays signalled for every waiter until reset. A
    // new warehouse has room, no data, and is closed until StopToPause opens it.
    m_spaceEvent = ::CreateEvent(nullptr, TRUE, TRUE, nullptr);
    m_dataEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_closedEvent = ::CreateEvent(nullptr, TRUE, TRUE, nullptr);
    m_cursor = m_items.end();
}

CWarehouse::~CWarehouse()
{
    ClearItems();
    ::CloseHandle(m_spaceEvent);
    ::CloseHandle(m_dataEvent);
    ::CloseHandle(m_closedEvent);
}

bool CWarehouse::TryExtend(CMediaFrame* frame, const CTRange& range)
{
    CSingleLock lock(&m_listLock, TRUE);
    // Only an item not yet taken grows: a reader holds its own copy of a taken
    // item's range, so the time added to it would be lost.
    if (m_cursor != m_items.end()) {
        // A cursor short of the end also proves that the list is not empty. A negative limit means
        // no limit; with a limit of 2, an item takes in two continuing pushes and the next one
        // becomes an item of its own.
        Item& last = m_items.back();
        if (last.frame.Get() == frame && last.range.GetRight() == range.GetLeft()
            && (m_mergeLimit < 0 || m_mergeCount < m_mergeLimit)) {
            last.range.SetRight(range.GetRight());
            ++m_mergeCount;
            return true;
        }
    }
    m_mergeCount = 0;
    return false;
}

int CWarehouse::Append(CMediaFrame* frame, const CTRange& range)
{
    CSingleLock lock(&m_listLock, TRUE);
    // Each stored item counts as one context of its frame; RemoveItem and ClearItems give it back.
    if (frame)
        frame->IncrementContextCount();
    auto it = m_items.insert(m_items.end(), Item { frame, range });
    // A cursor at the end means nothing was waiting, so the new item is next. Otherwise older
    // items still go first.
    if (m_cursor == m_items.end())
        m_cursor = it;
    return static_cast<int>(m_items.size());
}

void CWarehouse::Take(Kernel::CPtr<CMediaFrame>& frame, CTRange* range)
{
    CSingleLock lock(&m_listLock, TRUE);
    // The caller has made sure that an item is waiting; a cursor at the end must not be
    // dereferenced.
    frame = m_cursor->frame;
    if (range)
        *range = m_cursor->range;
    ++m_cursor;
}

int CWarehouse::RemoveItem(CMediaFrame* frame)
{
    CSingleLock lock(&m_listLock, TRUE);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        // Only the first match goes, so a frame stored twice needs two calls.
        if (it->frame.Get() != frame)
            continue;
        // Erasing would invalidate a cursor that stands on this item.
        if (m_cursor == it)
            ++m_cursor;
        if (frame)
            frame->DecrementContextCount();
        m_items.erase(it);
        break;
    }
    return static_cast<int>(m_items.size());
}

void CWarehouse::ClearItems()
{
    CSingleLock lock(&m_listLock, TRUE);
    for (Item& item : m_items)
        if (item.frame)
            item.frame->DecrementContextCount();
    m_items.clear();
    // Clearing invalidates iterators to the items, so the cursor must be set anew.
    m_cursor = m_items.end();
}

void CWarehouse::Store(CMediaFrame* frame, const CTRange& range)
{
    // With a capacity of 2, the first store leaves the room event set and the second resets it.
    if (Append(frame, range) == m_capacity)
        ::ResetEvent(m_spaceEvent);
    ::SetEvent(m_dataEvent);
}

bool CWarehouse::Push(CMediaFrame* frame, const CTRange& range)
{
    CSingleLock lock(&m_warehouseLock, TRUE);
    if (!IsReceiving())
        return false;
    // Extending adds no item, so it comes before the capacity test and works even when full.
    if (TryExtend(frame, range))
        return true;
    if (GetCount() >= m_capacity)
        return false;
    Store(frame, range);
    return true;
}

bool CWarehouse::PushWait(CMediaFrame* frame, const CTRange& range, DWORD ms)
{
    CSingleLock lock(&m_warehouseLock, TRUE);
    if (!IsReceiving())
        return false;
    if (TryExtend(frame, range))
        return true;
    // Remove needs this lock to signal room, so it cannot be held while waiting. The state may
    // change meanwhile and is tested again afterwards.
    lock.Unlock();
    HANDLE handles[] = { m_spaceEvent, m_closedEvent };
    ::WaitForMultipleObjects(2, handles, FALSE, ms);
    lock.Lock();
    if (!IsReceiving())
        return false;
    Store(frame, range);
    return true;
}

bool CWarehouse::GetItem(Kernel::CPtr<CMediaFrame>& frame, CTRange* range)
{
    CSingleLock lock(&m_warehouseLock, TRUE);
    if (!IsDelivering() || !HasItem())
        return false;
    Take(frame, range);
    // Items handed out but not yet removed do not count as data.
    if (!HasItem())
        ::ResetEvent(m_dataEvent);
    return true;
}

bool CWarehouse::GetItem(Kernel::CPtr<CMediaFrame>& frame, CTRange* range, DWORD ms)
{
    // A failure or timeout thus leaves no earlier frame in the caller's hands.
    frame.Reset();
    {
        CSingleLock lock(&m_warehouseLock, TRUE);
        if (!IsDelivering())
            return false;
    }
    HANDLE handles[] = { m_dataEvent, m_closedEvent };
    // With both events set the wait reports the lower index, data. Another consumer may still get
    // there first, so the call below checks again and can fail.
    if (::WaitForMultipleObjects(2, handles, FALSE, ms) != WAIT_OBJECT_0)
        return false;
    return GetItem(frame, range);
}

void CWarehouse::Remove(CMediaFrame* frame)
{
    CSingleLock lock(&m_warehouseLock, TRUE);
    if (RemoveItem(frame) < m_capacity)
        ::SetEvent(m_spaceEvent);
}

void CWarehouse::Clear()
{
    CSingleLock lock(&m_warehouseLock, TRUE);
    ClearItems();
}

bool CWarehouse::HasItem()
{
    CSingleLock lock(&m_listLock, TRUE);
    return m_cursor != m_items.end();
}

int CWarehouse::GetCount()
{
    CSingleLock lock(&m_listLock, TRUE);
    return static_cast<int>(m_items.size());
}

void CWarehouse::SetCapacity(int capacity)
{
    m_capacity = capacity;
}

void CWarehouse::SetMergeLimit(int limit)
{
    CSingleLock lock(&m_listLock, TRUE);
    m_mergeLimit = limit;
}

int CWarehouse::GetMergeCount()
{
    CSingleLock lock(&m_listLock, TRUE);
    return m_mergeCount;
}

void CWarehouse::SetOpen(bool open)
{
    if (open)
        ::ResetEvent(m_closedEvent);
    else
        ::SetEvent(m_closedEvent);
}

void CWarehouse::StartFlush()
{
    CPlayable::StartFlush();
    SetOpen(false);
}

void CWarehouse::EndFlush()
{
    {
        CSingleLock lock(&m_warehouseLock, TRUE);
        ClearItems();
        ::SetEvent(m_spaceEvent);
        ::ResetEvent(m_dataEvent);
    }
    CPlayable::EndFlush();
    // A warehouse that is stopping or still flushing stays closed.
    if (!IsStopping() && !IsFlushing())
        SetOpen(true);
}

void CWarehouse::PauseToStop()
{
    {
        CSingleLock lock(&m_warehouseLock, TRUE);
        SetOpen(false);
        ClearItems();
        ::SetEvent(m_spaceEvent);
        ::ResetEvent(m_dataEvent);
    }
    OnStateChange(PlayState_Stop);
}

bool CWarehouse::StopToPause()
{
    {
        CSingleLock lock(&m_warehouseLock, TRUE);
        ::SetEvent(m_spaceEvent);
        ::ResetEvent(m_dataEvent);
        // During a flush the opening is left to EndFlush.
        if (!IsFlushing())
            SetOpen(true);
    }
    OnStateChange(PlayState_Pause);
    return true;
}

} // namespace QuarnAV

// The bounded hand-over between one producer thread and its consumers. Items
// not yet handed out and items handed out but not yet removed both count
// against the capacity, so the producer never runs further ahead than that.
// As a playable it refuses and discards items while stopped or flushing.
#pragma once

#include "engine/state/Playable.h"
#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>

#include <list>

namespace QuarnAV {

class CMediaFrame;

class CWarehouse : public CPlayable
{
public:
    explicit CWarehouse(int capacity = 6);
    ~CWarehouse() override;

    // Never waits: false when not receiving or full. Extends the last item
    // instead when the same frame continues its range.
    bool Push(CMediaFrame* frame, const CTRange& range);
    // Waits up to ms (INFINITE: no limit) for room, then stores the item even
    // beyond the capacity; false when the warehouse stopped receiving.
    bool PushWait(CMediaFrame* frame, const CTRange& range, DWORD ms);
    // Hands out the next waiting item (its frame may be null: an end marker);
    // the item counts until Remove.
    bool GetItem(Kernel::CPtr<CMediaFrame>& frame, CTRange* range);
    // The same, waiting up to ms for an item; false at once when the
    // warehouse stops delivering meanwhile.
    bool GetItem(Kernel::CPtr<CMediaFrame>& frame, CTRange* range, DWORD ms);
    // Consumers remove what they took once they are done with it.
    void Remove(CMediaFrame* frame);
    void Clear();
    bool HasItem();
    int GetCount();
    void SetCapacity(int capacity);
    int GetCapacity() const { return m_capacity; }
    void SetMergeLimit(int limit);
    int GetMergeCount();
    HANDLE GetSpaceEvent() const { return m_spaceEvent; }
    HANDLE GetDataEvent() const { return m_dataEvent; }

    void StartFlush() override;
    void EndFlush() override;

protected:
    void PauseToStop() override;
    bool StopToPause() override;

private:
    struct Item
    {
        Kernel::CPtr<CMediaFrame> frame;
        CTRange range;
    };

    bool TryExtend(CMediaFrame* frame, const CTRange& range);
    int Append(CMediaFrame* frame, const CTRange& range);
    void Take(Kernel::CPtr<CMediaFrame>& frame, CTRange* range);
    int RemoveItem(CMediaFrame* frame);
    void ClearItems();
    // Stores an item that was let in; the caller holds the warehouse lock.
    void Store(CMediaFrame* frame, const CTRange& range);
    // Opens or closes the warehouse for both sides and wakes every waiter.
    void SetOpen(bool open);

    int m_capacity;
    int m_mergeLimit { -1 };
    int m_mergeCount { 0 };
    HANDLE m_spaceEvent { nullptr };
    HANDLE m_dataEvent { nullptr };
    // Set while the warehouse is stopped or flushing, so that waiters on
    // either side wake and give up instead of waiting without end.
    HANDLE m_closedEvent { nullptr };
    std::list<Item> m_items;
    std::list<Item>::iterator m_cursor;
    CCriticalSection m_listLock;
    CCriticalSection m_warehouseLock;
};

} // namespace QuarnAV

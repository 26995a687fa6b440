// The message queue of one thread: posted messages, the quit request, the
// status bits of what waits, and waiting for any of it. It knows nothing of
// windows: the window layer (platform_user) makes the message calls of
// winuser.h over it, and decides itself which posted messages pass a filter
// and what paint and timer messages to add.
#pragma once
#include <windef.h>
#include <winuser.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vn::win32 {

// The calling thread's id as this system numbers threads: the Linux thread id
// (gettid), so the main thread's id is the process id.
DWORD CurrentThreadId();
// Milliseconds of the monotonic clock, the time stamp of messages.
DWORD MessageClock();

class MessageQueue {
public:
    // Windows' default limit on messages posted to one queue.
    static constexpr size_t kPostLimit = 10000;

    explicit MessageQueue(DWORD threadId) : m_threadId(threadId) {}
    MessageQueue(const MessageQueue &) = delete;
    MessageQueue &operator=(const MessageQueue &) = delete;

    // The calling thread's queue, made on first use.
    static MessageQueue &Current();
    // Another thread's queue; null when that thread has none (yet, or any more).
    static std::shared_ptr<MessageQueue> ForThread(DWORD threadId);

    DWORD ThreadId() const { return m_threadId; }

    // False when the queue is full.
    bool Post(const MSG &msg);
    void PostQuit(int exitCode);
    // The first posted message the caller accepts; with remove it leaves the
    // queue. accept runs with the queue's lock held, so it must not come back
    // to this queue.
    using Accept = std::function<bool(const MSG &msg)>;
    bool TakePosted(const Accept &accept, bool remove, MSG &msg);
    // WM_QUIT once PostQuitMessage asked for it; with remove the request is spent.
    bool TakeQuit(bool remove, MSG &msg);

    // Wakes a thread waiting on this queue without adding a message, for input
    // that reaches it another way (the window layer, the Qt event loop).
    void Wake();
    // Status kept by the window layer (QS_PAINT, QS_TIMER, QS_INPUT...).
    void SetStatusBits(UINT bits);
    void ClearStatusBits(UINT bits);

    // What the queue holds, as QS_ bits.
    UINT StatusBits() const;
    // What arrived since the queue was last looked at.
    UINT NewBits() const;
    // Looking at the queue: what is there no longer counts as new.
    void MarkSeen();
    // GetQueueStatus: HIWORD what is there, LOWORD what is new; marks it seen.
    DWORD QueueStatus(UINT flags);

    // A counter that moves with every post, wake and status change; waiters
    // read it before looking and wait for it to move, so nothing is missed.
    uint64_t Version() const;
    void WaitForChange(uint64_t seen);
    bool WaitForChange(uint64_t seen, std::chrono::milliseconds timeout);
    // WaitMessage: until something new arrives or the queue is woken.
    void WaitForNew();

    // Called on the posting or waking thread, with no lock held, after every
    // change: how a wait on other objects or an event loop hears of messages.
    using WakeListener = std::function<void()>;
    int AddWakeListener(WakeListener listener);
    void RemoveWakeListener(int id);

    // GetMessageTime and GetMessagePos of the owning thread.
    void NoteRetrieved(const MSG &msg);
    DWORD LastMessageTime() const { return m_lastTime; }
    POINT LastMessagePos() const { return m_lastPos; }

private:
    UINT StatusBitsLocked() const;
    void Changed(std::unique_lock<std::mutex> &lock, UINT newBits);

    const DWORD m_threadId;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<MSG> m_posted;
    bool m_quit { false };
    int m_quitCode { 0 };
    UINT m_extraBits { 0 };
    UINT m_newBits { 0 };
    bool m_woken { false };
    uint64_t m_version { 0 };
    std::vector<std::pair<int, WakeListener>> m_listeners;
    int m_nextListener { 1 };
    DWORD m_lastTime { 0 };
    POINT m_lastPos {};
};

} // namespace vn::win32

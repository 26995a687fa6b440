// The message queue of one thread, and what the rest of the platform reaches
// it through: waking it from elsewhere, asking what it holds, and hooks by
// which the window layer adds sent, input, paint and timer messages.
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

class MessageQueue;

// The window layer's part; any hook may be left empty. Set once, before
// threads use their queues.
struct MessageQueueHooks {
    // The thread owning a window, 0 when hwnd is no window.
    DWORD (*windowThread)(HWND hwnd) = nullptr;
    // Whether a message for hwnd passes a window filter (the window or a child).
    bool (*windowMatches)(HWND filter, HWND hwnd) = nullptr;
    // Runs on the queue's thread at the start of every GetMessage and
    // PeekMessage, with no lock held: delivers messages sent from other threads.
    void (*deliverSent)(MessageQueue &queue) = nullptr;
    // Produces a message when no posted one matched. Phase 0 comes before
    // WM_QUIT (input), phase 1 after it (paint, timers).
    bool (*generate)(MessageQueue &queue, int phase, HWND filter, UINT first, UINT last, UINT flags,
                     MSG &msg) = nullptr;
    // The cursor position stamped on posted messages.
    POINT (*cursorPos)() = nullptr;
    // Waits on the queue's own thread until Version() moves from seen or the
    // time (ms, INFINITE for none) runs out, for a thread whose waits must
    // also serve another event loop (the user-interface thread's Qt loop).
    // Returns 1 when it moved, 0 on time-out, -1 to leave the wait to the
    // queue itself.
    int (*wait)(MessageQueue &queue, uint64_t seen, DWORD timeoutMs) = nullptr;
    // A message has left the queue for its thread (GetMessage, or PeekMessage
    // with PM_REMOVE): the key state GetKeyState answers moves with it.
    void (*retrieved)(const MSG &msg) = nullptr;
};
void SetMessageQueueHooks(const MessageQueueHooks &hooks);
const MessageQueueHooks &GetMessageQueueHooks();

// Whether a message passes the filter of GetMessage and PeekMessage.
bool MessageInRange(UINT message, UINT first, UINT last);
bool WindowPassesFilter(HWND filter, HWND hwnd);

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
    // The first posted message passing the filter; with remove it leaves the queue.
    bool TakePosted(HWND filter, UINT first, UINT last, bool remove, MSG &msg);
    // WM_QUIT once PostQuitMessage asked for it and no posted message passed.
    bool TakeQuit(HWND filter, bool remove, MSG &msg);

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

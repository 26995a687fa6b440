/*
 * Keeps one message queue per thread: posted messages, a pending quit, status bits and a version
 * count. MessageQueue::Current makes the calling thread's queue on first use and enters it in a
 * directory, through which other threads find it by id. Posts, quits, wakes and new status bits go
 * through Changed, which raises the version and wakes waiters and listeners. A reader notes
 * Version, looks in the queue and then waits for a change from that number. The directory has its
 * own mutex, which is held across a fork.
 */
#include <win32/MessageQueue.h>
#include <processthreadsapi.h>
#include <sysinfoapi.h>
#include <atomic>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace vn::win32 {

namespace {

// Every thread's queue by thread id. Never destroyed: threads may post while
// the process winds down.
struct QueueDirectory {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

QueueDirectory &Directory()
{
    static QueueDirectory *directory = new QueueDirectory;
    return *directory;
}

// A fork leaves the child with one thread, whose id and queue are new.
std::atomic<unsigned> g_forkGeneration { 0 };

struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue;
    unsigned forkGeneration { 0 };
    ~ThreadQueue()
    {
        if (!queue)
            return;
        QueueDirectory &directory = Directory();
        std::lock_guard lock(directory.mutex);
        auto it = directory.queues.find(queue->ThreadId());
        // Runs at thread exit. The entry is removed only if it still holds this very queue, since
        // the id may by then map to another one.
        if (it != directory.queues.end() && it->second == queue)
            directory.queues.erase(it);
    }
};

thread_local ThreadQueue t_threadQueue;

void PrepareFork()
{
    // Held over the fork so the child's copy of the directory is not caught halfway through a
    // change; both after-fork handlers release it.
    Directory().mutex.lock();
}

void ParentAfterFork()
{
    Directory().mutex.unlock();
}

void ChildAfterFork()
{
    QueueDirectory &directory = Directory();
    // The other threads' queues are gone with their threads; their objects
    // may hold locks of threads that no longer exist, so they are let go of
    // rather than destroyed.
    for (auto &entry : directory.queues)
        new std::shared_ptr<MessageQueue>(std::move(entry.second));
    directory.queues.clear();
    if (t_threadQueue.queue)
        new std::shared_ptr<MessageQueue>(std::move(t_threadQueue.queue));
    ++g_forkGeneration;
    directory.mutex.unlock();
}

[[maybe_unused]] const int g_forkHandlers = pthread_atfork(&PrepareFork, &ParentAfterFork, &ChildAfterFork);

} // namespace

// Queues are keyed by the same id that GetCurrentThreadId hands out, so
// PostThreadMessage(GetCurrentThreadId(), ...) reaches this thread.
DWORD CurrentThreadId()
{
    return ::GetCurrentThreadId();
}

DWORD MessageClock()
{
    return ::GetTickCount();
}

MessageQueue &MessageQueue::Current()
{
    ThreadQueue &mine = t_threadQueue;
    const unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
    if (!mine.queue || mine.forkGeneration != generation) {
        auto queue = std::make_shared<MessageQueue>(CurrentThreadId());
        QueueDirectory &directory = Directory();
        std::lock_guard lock(directory.mutex);
        directory.queues[queue->ThreadId()] = queue;
        mine.queue = std::move(queue);
        mine.forkGeneration = generation;
    }
    return *mine.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThread(DWORD threadId)
{
    QueueDirectory &directory = Directory();
    std::lock_guard lock(directory.mutex);
    auto it = directory.queues.find(threadId);
    return it == directory.queues.end() ? nullptr : it->second;
}

// The caller holds lock, and it is released on return. Listeners run from a copy without the lock,
// so they may call back into the queue, and other threads may add or remove listeners meanwhile.
void MessageQueue::Changed(std::unique_lock<std::mutex> &lock, UINT newBits)
{
    m_newBits |= newBits;
    ++m_version;
    std::vector<WakeListener> listeners;
    listeners.reserve(m_listeners.size());
    for (const auto &[id, listener] : m_listeners)
        listeners.push_back(listener);
    lock.unlock();
    m_changed.notify_all();
    for (const WakeListener &listener : listeners)
        listener();
}

bool MessageQueue::Post(const MSG &msg)
{
    std::unique_lock lock(m_mutex);
    if (m_posted.size() >= kPostLimit)
        return false;
    m_posted.push_back(msg);
    Changed(lock, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    std::unique_lock lock(m_mutex);
    // Quit is a flag, not a message in m_posted: a second call only replaces the code, and
    // GetMessageW reports it after the posted messages that pass its filter.
    m_quit = true;
    m_quitCode = exitCode;
    Changed(lock, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

bool MessageQueue::TakePosted(const Accept &accept, bool remove, MSG &msg)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        // accept runs with the mutex held, so it must not call back into this queue.
        if (accept(*it)) {
            msg = *it;
            if (remove)
                m_posted.erase(it);
            return true;
        }
    }
    return false;
}

bool MessageQueue::TakeQuit(bool remove, MSG &msg)
{
    std::lock_guard lock(m_mutex);
    if (!m_quit)
        return false;
    msg = MSG {};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(m_quitCode);
    msg.time = MessageClock();
    msg.pt = m_lastPos;
    if (remove)
        m_quit = false;
    return true;
}

void MessageQueue::Wake()
{
    std::unique_lock lock(m_mutex);
    m_woken = true;
    Changed(lock, 0);
}

void MessageQueue::SetStatusBits(UINT bits)
{
    std::unique_lock lock(m_mutex);
    m_extraBits |= bits;
    Changed(lock, bits);
}

void MessageQueue::ClearStatusBits(UINT bits)
{
    std::lock_guard lock(m_mutex);
    m_extraBits &= ~bits;
    m_newBits &= ~bits;
}

UINT MessageQueue::StatusBitsLocked() const
{
    UINT bits = m_extraBits;
    // The posted bits are worked out from the queue itself at each call, so taking the last
    // message needs no bit to be cleared.
    if (!m_posted.empty() || m_quit)
        bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    return bits;
}

UINT MessageQueue::StatusBits() const
{
    std::lock_guard lock(m_mutex);
    return StatusBitsLocked();
}

UINT MessageQueue::NewBits() const
{
    std::lock_guard lock(m_mutex);
    // A bit counts as new only while its cause is present: if the only posted message is already
    // taken, its bit no longer counts.
    return m_newBits & StatusBitsLocked();
}

void MessageQueue::MarkSeen()
{
    std::lock_guard lock(m_mutex);
    m_newBits = 0;
    m_woken = false;
}

DWORD MessageQueue::QueueStatus(UINT flags)
{
    std::lock_guard lock(m_mutex);
    const UINT present = StatusBitsLocked() & flags;
    // Present bits go in the high word, new ones in the low. With one message just posted and
    // flags 0x0008 (QS_POSTMESSAGE), the first call returns 0x00080008 and the next 0x00080000.
    const UINT fresh = m_newBits & present;
    m_newBits = 0;
    m_woken = false;
    return static_cast<DWORD>(present) << 16 | fresh;
}

uint64_t MessageQueue::Version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

// seen must be read with Version before the queue is searched. A change between the search and
// this call then makes the numbers differ, and the wait returns at once.
void MessageQueue::WaitForChange(uint64_t seen)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_version != seen; });
}

bool MessageQueue::WaitForChange(uint64_t seen, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_version != seen; });
}

void MessageQueue::WaitForNew()
{
    std::unique_lock lock(m_mutex);
    // m_woken lets Wake end the wait although it sets no status bit.
    m_changed.wait(lock, [&] { return m_woken || (m_newBits & StatusBitsLocked()) != 0; });
    m_newBits = 0;
    m_woken = false;
}

int MessageQueue::AddWakeListener(WakeListener listener)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void MessageQueue::RemoveWakeListener(int id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

// Takes no lock; GetMessageW and PeekMessageW call it on the calling thread's own queue.
void MessageQueue::NoteRetrieved(const MSG &msg)
{
    m_lastTime = msg.time;
    m_lastPos = msg.pt;
}

} // namespace vn::win32

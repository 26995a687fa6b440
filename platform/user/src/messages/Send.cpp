// Sending, dispatching and waiting for messages.
//
// A message sent to a window of the calling thread calls its procedure at
// once. Sent to another thread, it waits in that thread's list of incoming
// messages, which the thread serves at the start of its next GetMessage or
// PeekMessage (before anything posted) and while it waits in a SendMessage of
// its own, so that two threads sending to each other do not deadlock. The
// sender serves messages sent to itself while it waits.
#include "Queue.h"
#include <user/RemoteWindows.h>
#include <user/Window.h>
#include <vnwait.h>
#include <win32/MessageQueue.h>
#include <algorithm>
#include <chrono>
#include <cwctype>
#include <unordered_map>

namespace vn::user {

namespace {

// How often a waiting sender looks whether the receiver still exists.
constexpr auto kSenderPoll = std::chrono::milliseconds(100);

void Complete(const std::shared_ptr<SentMessage> &sent, LRESULT result)
{
    if (sent->notify || sent->done)
        return;
    auto sender = ThreadFor(sent->senderThread);
    if (!sender)
        return;
    std::lock_guard lock(sender->mutex);
    sent->result = result;
    sent->done = true;
    ++sender->changes;
    sender->changed.notify_all();
}

// Queues a message for another thread; null when that thread has no queue.
std::shared_ptr<SentMessage> Enqueue(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     bool notify)
{
    auto target = ThreadFor(threadId);
    auto queue = win32::MessageQueue::ForThread(threadId);
    if (!target || !queue)
        return nullptr;
    // The answer is handed to the sender's own state, which must be there
    // before the message is: a receiver quick to answer a thread that never
    // sent before would otherwise find no one to tell, and the sender would
    // wait for ever.
    if (!notify)
        CurrentThread();
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->senderThread = CurrentThreadId();
    sent->notify = notify;
    {
        std::lock_guard lock(target->mutex);
        target->incoming.push_back(sent);
        ++target->changes;
    }
    target->changed.notify_all();
    queue->SetStatusBits(QS_SENDMESSAGE);
    return sent;
}

// Waits for the reply, serving what is sent to this thread meanwhile. False
// when the time ran out or the receiver went away first.
bool AwaitReply(const std::shared_ptr<SentMessage> &sent, DWORD receiverThread, HWND hwnd, DWORD timeoutMs)
{
    ThreadState &me = CurrentThread();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        DeliverSent(me);
        std::unique_lock lock(me.mutex);
        if (sent->done)
            return true;
        if (!me.incoming.empty())
            continue;
        auto wait = kSenderPoll;
        if (timeoutMs != INFINITE) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const auto limit = std::chrono::milliseconds(timeoutMs);
            if (elapsed >= limit) {
                // Withdrawn unless the receiver has it already: then its
                // answer is waited for, since it may be reading what the
                // parameters point to.
                int queued = SentMessage::Queued;
                if (sent->state.compare_exchange_strong(queued, SentMessage::Withdrawn))
                    return false;
                timeoutMs = INFINITE;
                lock.unlock();
                continue;
            }
            wait = std::min<std::chrono::milliseconds>(
                wait, std::chrono::duration_cast<std::chrono::milliseconds>(limit - elapsed) + std::chrono::milliseconds(1));
        }
        const uint64_t seen = me.changes;
        me.changed.wait_for(lock, wait, [&] { return me.changes != seen; });
        if (sent->done)
            return true;
        lock.unlock();
        if (!ThreadFor(receiverThread) || !IsWindow(hwnd))
            return false;
    }
}

std::mutex g_messageNamesMutex;
std::unordered_map<std::wstring, UINT> g_messageNames;
UINT g_nextMessage = 0xC000;

} // namespace

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

void DeliverSent(ThreadState &thread)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(thread.mutex);
            if (thread.incoming.empty())
                break;
            sent = thread.incoming.front();
            thread.incoming.pop_front();
        }
        int queued = SentMessage::Queued;
        if (!sent->state.compare_exchange_strong(queued, SentMessage::Taken))
            continue;  // withdrawn by its sender
        WNDPROC proc = nullptr;
        bool alive = false;
        {
            Guard guard(Lock());
            if (Window *window = FindLocked(sent->hwnd)) {
                proc = window->proc;
                alive = true;
            }
        }
        LRESULT result = 0;
        if (alive) {
            thread.inSend.push_back(sent);
            result = CallProc(proc, sent->hwnd, sent->message, sent->wParam, sent->lParam);
            thread.inSend.pop_back();
        }
        Complete(sent, result);
    }
    std::lock_guard lock(thread.mutex);
    if (thread.incoming.empty())
        if (auto queue = win32::MessageQueue::ForThread(thread.threadId))
            queue->ClearStatusBits(QS_SENDMESSAGE);
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    DWORD owner = 0;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = window->proc;
        owner = window->threadId;
    }
    if (owner == CurrentThreadId())
        return CallProc(proc, hwnd, message, wParam, lParam);
    auto sent = Enqueue(owner, hwnd, message, wParam, lParam, false);
    if (!sent || !AwaitReply(sent, owner, hwnd, INFINITE))
        return 0;
    return sent->result;
}

} // namespace vn::user

using namespace vn::user;

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (HWND top : TopLevelWindows())
            SendNotifyMessageW(top, Msg, wParam, lParam);
        return 0;
    }
    if (IsRemoteHandle(hWnd))
        return SendToRemoteWindow(hWnd, Msg, wParam, lParam);
    return Send(hWnd, Msg, wParam, lParam);
}

LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                            DWORD_PTR *lpdwResult)
{
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = 0;
    if (window->threadId == vn::user::CurrentThreadId()) {
        result = CallProc(window->proc, hWnd, Msg, wParam, lParam);
    } else {
        auto sent = Enqueue(window->threadId, hWnd, Msg, wParam, lParam, false);
        if (!sent || !AwaitReply(sent, window->threadId, hWnd, uTimeout)) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        result = sent->result;
    }
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return 1;
}

BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto window = Find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->threadId == vn::user::CurrentThreadId()) {
        CallProc(window->proc, hWnd, Msg, wParam, lParam);
        return TRUE;
    }
    return Enqueue(window->threadId, hWnd, Msg, wParam, lParam, true) != nullptr;
}

BOOL ReplyMessage(LRESULT lResult)
{
    ThreadState &thread = CurrentThread();
    if (thread.inSend.empty())
        return FALSE;
    auto &sent = thread.inSend.back();
    if (sent->done || sent->notify)
        return FALSE;
    auto sender = ThreadFor(sent->senderThread);
    if (!sender)
        return FALSE;
    std::lock_guard lock(sender->mutex);
    sent->result = lResult;
    sent->done = true;
    ++sender->changes;
    sender->changed.notify_all();
    return TRUE;
}

BOOL InSendMessage()
{
    ThreadState &thread = CurrentThread();
    return !thread.inSend.empty() && !thread.inSend.back()->done;
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return CallProc(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

LRESULT DispatchMessageW(const MSG *lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // A timer with a callback calls it instead of the window procedure.
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, static_cast<UINT_PTR>(lpMsg->wParam),
                                                   lpMsg->time);
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    auto window = Find(lpMsg->hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->threadId != vn::user::CurrentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    return CallProc(window->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

UINT RegisterWindowMessageW(LPCWSTR lpString)
{
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring key(lpString);
    for (auto &ch : key)
        ch = static_cast<wchar_t>(std::towlower(ch));
    std::lock_guard lock(g_messageNamesMutex);
    auto [it, added] = g_messageNames.emplace(key, 0);
    if (added) {
        if (g_nextMessage > 0xFFFF) {
            g_messageNames.erase(it);
            return 0;
        }
        it->second = g_nextMessage++;
    }
    return it->second;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

// Waits for the handles and for the queue together. The thread never blocks
// in a kernel wait: it waits on its queue (serving the Qt loop on the
// user-interface thread) while a watch on the handles wakes the queue, and
// then takes the handles with a zero time-out. With MWMO_WAITALL the handles
// are watched only while input is there, as all of them and input together
// end the wait.
DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE *pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags)
{
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (nCount && !vn::win32::SignalWatch(pHandles, nCount, false, nullptr).Valid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    EnsureInitialized();
    auto &queue = vn::win32::MessageQueue::Current();
    const bool waitAll = (dwFlags & MWMO_WAITALL) != 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const uint64_t seen = queue.Version();
        const UINT present = (dwFlags & MWMO_INPUTAVAILABLE) ? queue.StatusBits() : queue.NewBits();
        const bool input = (present & dwWakeMask) != 0;
        if (nCount && (!waitAll || input)) {
            const DWORD r = WaitForMultipleObjects(nCount, pHandles, waitAll, 0);
            if (r != WAIT_TIMEOUT)
                return r;
        }
        if (input && (!waitAll || nCount == 0))
            return WAIT_OBJECT_0 + nCount;
        DWORD left = INFINITE;
        if (dwMilliseconds != INFINITE) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            if (elapsed >= dwMilliseconds)
                return WAIT_TIMEOUT;
            left = dwMilliseconds - static_cast<DWORD>(elapsed);
        }
        std::unique_ptr<vn::win32::SignalWatch> watch;
        if (nCount && (!waitAll || input))
            watch = std::make_unique<vn::win32::SignalWatch>(pHandles, nCount, waitAll, [&queue] { queue.Wake(); });
        const int moved = WaitServingQt(queue, seen, left);
        if (moved < 0) {
            if (left == INFINITE)
                queue.WaitForChange(seen);
            else
                queue.WaitForChange(seen, std::chrono::milliseconds(left));
        }
    }
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

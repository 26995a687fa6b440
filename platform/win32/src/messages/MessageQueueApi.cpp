// The Windows message calls over the per-thread queues.
#include <win32/MessageQueue.h>
#include <errhandlingapi.h>
#include <winerror.h>
#include <winuser.h>

using vn::win32::GetMessageQueueHooks;
using vn::win32::MessageQueue;

namespace {

// Only null, -1 (thread messages) or a live window may filter.
bool ValidWindowFilter(HWND hwnd)
{
    if (!hwnd || hwnd == reinterpret_cast<HWND>(-1))
        return true;
    const auto &hooks = GetMessageQueueHooks();
    return hooks.windowThread && hooks.windowThread(hwnd) != 0;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = vn::win32::MessageClock();
    if (const auto cursorPos = GetMessageQueueHooks().cursorPos)
        msg.pt = cursorPos();
    return msg;
}

BOOL PostTo(MessageQueue &queue, const MSG &msg)
{
    if (!queue.Post(msg)) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return TRUE;
}

// One look at the queue, in the order Windows takes messages: sent, posted,
// input, quit, then paint and timers.
bool Retrieve(MessageQueue &queue, HWND filter, UINT first, UINT last, UINT flags, MSG &msg)
{
    const auto &hooks = GetMessageQueueHooks();
    if (hooks.deliverSent)
        hooks.deliverSent(queue);
    // Cleared before the search, so a message posted during it counts as new again. Clearing
    // afterwards could wipe its bit, and WaitMessage would sleep with that message waiting.
    queue.MarkSeen();
    const bool remove = (flags & PM_REMOVE) != 0;
    // The high word of flags narrows the kinds; zero means all. PM_REMOVE with QS_POSTMESSAGE <<
    // 16 is 0x00080001, so kinds is 0x0008 and posted is true.
    const UINT kinds = flags >> 16;
    const bool posted = kinds == 0 || (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0;
    if (posted && queue.TakePosted(filter, first, last, remove, msg))
        return true;
    // generate is asked twice: with 0 before quit, for input, and with 1 after it, for paint and
    // timers. It gets flags whole, as kinds is not applied to it here.
    if (hooks.generate && hooks.generate(queue, 0, filter, first, last, flags, msg))
        return true;
    if (posted && queue.TakeQuit(filter, remove, msg))
        return true;
    return hooks.generate && hooks.generate(queue, 1, filter, first, last, flags, msg);
}

} // namespace

// Blocks until a message passes the filter. Returns -1 with an error set for a null lpMsg or a bad
// window, 0 for WM_QUIT and 1 otherwise, so the result is not a plain true or false.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidWindowFilter(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    MessageQueue &queue = MessageQueue::Current();
    for (;;) {
        // Read before the search: a change during it makes WaitForChange(seen) return at once
        // rather than miss it.
        const uint64_t seen = queue.Version();
        if (Retrieve(queue, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, *lpMsg)) {
            queue.NoteRetrieved(*lpMsg);
            if (const auto retrieved = GetMessageQueueHooks().retrieved)
                retrieved(*lpMsg);
            return lpMsg->message != WM_QUIT;
        }
        const auto wait = GetMessageQueueHooks().wait;
        // A negative result from the hook, or no hook, falls back to the queue's own wait; any
        // other result searches again.
        if (!wait || wait(queue, seen, 0xFFFFFFFF) < 0)
            queue.WaitForChange(seen);
    }
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidWindowFilter(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MessageQueue &queue = MessageQueue::Current();
    if (!Retrieve(queue, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, *lpMsg))
        return FALSE;
    // The message's time and position are noted even for a mere look, but the retrieved hook runs
    // only when PM_REMOVE is set.
    queue.NoteRetrieved(*lpMsg);
    if (const auto retrieved = GetMessageQueueHooks().retrieved; retrieved && (wRemoveMsg & PM_REMOVE))
        retrieved(*lpMsg);
    return TRUE;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null window means the calling thread's own queue, which Current makes if need be. For a
    // window, ForThread makes none, so an owner without a queue ends in
    // ERROR_INVALID_WINDOW_HANDLE.
    if (!hWnd)
        return PostTo(MessageQueue::Current(), MakeMessage(nullptr, Msg, wParam, lParam));
    const auto &hooks = GetMessageQueueHooks();
    const DWORD owner = hooks.windowThread ? hooks.windowThread(hWnd) : 0;
    const auto queue = owner ? MessageQueue::ForThread(owner) : nullptr;
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostTo(*queue, MakeMessage(hWnd, Msg, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto queue = MessageQueue::ForThread(idThread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostTo(*queue, MakeMessage(nullptr, Msg, wParam, lParam));
}

void PostQuitMessage(int nExitCode)
{
    MessageQueue::Current().PostQuit(nExitCode);
}

BOOL WaitMessage()
{
    MessageQueue &queue = MessageQueue::Current();
    // A thread that also serves another event loop waits there; anything new
    // in the queue or a wake ends the wait, as with the queue's own.
    if (const auto wait = GetMessageQueueHooks().wait) {
        for (;;) {
            const uint64_t seen = queue.Version();
            if (queue.NewBits() != 0)
                break;
            // Negative hands over to the queue's own wait, positive ends this one, and zero looks
            // at the bits again.
            const int moved = wait(queue, seen, 0xFFFFFFFF);
            if (moved < 0) {
                queue.WaitForNew();
                return TRUE;
            }
            if (moved > 0)
                break;
        }
        queue.MarkSeen();
        return TRUE;
    }
    queue.WaitForNew();
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    return MessageQueue::Current().QueueStatus(flags);
}

LONG GetMessageTime()
{
    // The clock is a DWORD read as signed, so times from 2^31 ms on (about 24.8 days) come out
    // negative.
    return static_cast<LONG>(MessageQueue::Current().LastMessageTime());
}

DWORD GetMessagePos()
{
    const POINT pt = MessageQueue::Current().LastMessagePos();
    // The low 16 bits of each coordinate are packed, y above x: x -5 and y 10 give 0x000AFFFB.
    return static_cast<DWORD>(MAKELONG(pt.x, pt.y));
}

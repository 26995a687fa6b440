// The Windows message calls over the per-thread queues. The queue itself
// (platform_win32) holds what was posted; the window layer adds what it
// alone knows: sent messages, paint, timers, window filters, the cursor
// position and the Qt loop of the user-interface thread.
#include "Queue.h"
#include <user/Window.h>
#include <win32/MessageQueue.h>
#include <errhandlingapi.h>
#include <winerror.h>
#include <winuser.h>

using namespace vn::user;
using vn::win32::MessageQueue;

namespace {

// The thread owning a window, 0 when hwnd is no window.
DWORD OwnerThread(HWND hwnd)
{
    Guard guard(Lock());
    const Window *window = FindLocked(hwnd);
    return window ? window->threadId : 0;
}

// Only null, -1 (thread messages) or a live window may filter.
bool ValidWindowFilter(HWND hwnd)
{
    if (!hwnd || hwnd == reinterpret_cast<HWND>(-1))
        return true;
    return OwnerThread(hwnd) != 0;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = vn::win32::MessageClock();
    msg.pt = CursorPos();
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

// One look at the queue, in the order Windows takes messages: sent, posted
// (input among them, as Qt delivers it), quit, then paint and timers.
bool Retrieve(MessageQueue &queue, HWND filter, UINT first, UINT last, UINT flags, MSG &msg)
{
    ServeBeforeLooking();
    queue.MarkSeen();
    const bool remove = (flags & PM_REMOVE) != 0;
    const UINT kinds = flags >> 16;
    const bool posted = kinds == 0 || (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0;
    const auto passes = [filter, first, last](const MSG &m) {
        return MessageInRange(m.message, first, last) && WindowPassesFilter(filter, InputTarget(m));
    };
    if (posted && queue.TakePosted(passes, remove, msg)) {
        RouteRetrievedInput(msg);
        return true;
    }
    // WM_QUIT passes any range and the thread-message filter, but no window's.
    const bool quitPasses = !filter || filter == reinterpret_cast<HWND>(-1);
    if (posted && quitPasses && queue.TakeQuit(remove, msg))
        return true;
    const DWORD thread = queue.ThreadId();
    if ((kinds == 0 || (kinds & QS_PAINT)) && MessageInRange(WM_PAINT, first, last)
        && TakePaintMessage(thread, filter, msg))
        return true;
    if (kinds == 0 || (kinds & QS_TIMER))
        return TakeTimerMessage(thread, filter, first, last, remove, msg);
    return false;
}

} // namespace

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
        const uint64_t seen = queue.Version();
        if (Retrieve(queue, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, *lpMsg)) {
            queue.NoteRetrieved(*lpMsg);
            NoteRetrievedInput(*lpMsg);
            return lpMsg->message != WM_QUIT;
        }
        if (WaitServingQt(queue, seen, INFINITE) < 0)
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
    queue.NoteRetrieved(*lpMsg);
    if (wRemoveMsg & PM_REMOVE)
        NoteRetrievedInput(*lpMsg);
    return TRUE;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return PostTo(MessageQueue::Current(), MakeMessage(nullptr, Msg, wParam, lParam));
    if (hWnd == HWND_BROADCAST) {
        // Every top-level window of the process, as a system broadcast reaches them.
        for (HWND top : TopLevelWindows())
            PostMessageW(top, Msg, wParam, lParam);
        return TRUE;
    }
    const DWORD owner = OwnerThread(hWnd);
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
    // The user-interface thread waits in Qt's loop; anything new in the queue
    // or a wake ends the wait, as with the queue's own.
    for (;;) {
        const uint64_t seen = queue.Version();
        if (queue.NewBits() != 0)
            break;
        const int moved = WaitServingQt(queue, seen, INFINITE);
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

DWORD GetQueueStatus(UINT flags)
{
    return MessageQueue::Current().QueueStatus(flags);
}

LONG GetMessageTime()
{
    return static_cast<LONG>(MessageQueue::Current().LastMessageTime());
}

DWORD GetMessagePos()
{
    const POINT pt = MessageQueue::Current().LastMessagePos();
    return static_cast<DWORD>(MAKELONG(pt.x, pt.y));
}

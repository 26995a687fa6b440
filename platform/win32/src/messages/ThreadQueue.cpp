/*
 * Offers the per-thread queues as plain functions: Create makes the caller's queue, after which
 * other threads can reach it by id with Post and PostQuit. Peek and Get read the caller's own
 * queue; Get blocks until a message or a quit arrives.
 */
#include <vnthreadqueue.h>

#include <win32/MessageQueue.h>

namespace vn::win32::ThreadQueue {

void Create()
{
    (void)MessageQueue::Current();
}

bool Post(DWORD threadId, UINT message, WPARAM first, LPARAM second)
{
    // The shared_ptr keeps the queue alive through the post even if its thread ends meanwhile.
    std::shared_ptr<MessageQueue> queue = MessageQueue::ForThread(threadId);
    if (!queue)
        return false;
    MSG msg {};
    msg.message = message;
    msg.wParam = first;
    msg.lParam = second;
    msg.time = MessageClock();
    return queue->Post(msg);
}

bool PostQuit(DWORD threadId, int code)
{
    std::shared_ptr<MessageQueue> queue = MessageQueue::ForThread(threadId);
    if (!queue)
        return false;
    queue->PostQuit(code);
    return true;
}

bool Peek(MSG& msg, UINT first, UINT last, bool remove)
{
    auto accept = [first, last](const MSG& m) {
        return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
    };
    return MessageQueue::Current().TakePosted(accept, remove, msg);
}

bool Get(MSG& msg)
{
    MessageQueue& queue = MessageQueue::Current();
    for (;;) {
        const uint64_t seen = queue.Version();
        if (queue.TakePosted([](const MSG&) { return true; }, true, msg))
            return true;
        // Tried only when no posted message is left, so a quit does not cut off messages already
        // posted.
        if (queue.TakeQuit(true, msg))
            return false;
        queue.WaitForChange(seen);
    }
}

} // namespace vn::win32::ThreadQueue

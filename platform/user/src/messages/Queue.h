// What the message calls share over a thread's queue (platform_win32's
// MessageQueue, which knows nothing of windows): the filters of GetMessage
// and PeekMessage, serving Qt and sent messages before a look, and waiting.
#pragma once
#include <windows.h>
#include <cstdint>

namespace vn::win32 {
class MessageQueue;
}

namespace vn::user {

// Whether a message number passes a first..last range (0, 0: all; first
// above last wraps around).
bool MessageInRange(UINT message, UINT first, UINT last);
// Whether a message for hwnd passes a window filter: null passes all, -1
// only thread messages, a window itself and its descendants.
bool WindowPassesFilter(HWND filter, HWND hwnd);

// Runs at the start of every GetMessage and PeekMessage, with no lock held:
// on the user-interface thread Qt's events become messages first; then the
// messages other threads sent here are delivered.
void ServeBeforeLooking();

// Waits until the queue's Version() moves from seen or the time (ms,
// INFINITE for none) runs out, serving Qt's events meanwhile. Only the
// user-interface thread waits this way: elsewhere it answers -1 and the
// caller waits on the queue itself. 1 when it moved, 0 on time-out.
int WaitServingQt(win32::MessageQueue &queue, uint64_t seen, DWORD timeoutMs);

} // namespace vn::user
